/*
 * Converts between schema objects and the blobs kept in table rows, using the shared class
 * registry. Failures are logged and become NULL on writing or a null pointer on reading, so one
 * bad value does not stop the caller's loop over rows.
 */
#include "StorageSupport.h"

#include "platform/core/Log.h"

namespace lumoro::storage {

SqlValue blobOf(const TLObject* object, const char* what, bool isCacheSerialize) {
    // A missing object is an ordinary case and becomes NULL without a log line.
    if (!object) return SqlNull{};
    auto blob = TLClassStore::sharedManager().serialize(object, isCacheSerialize);
    if (!blob) {
        LUM_LOG_ERROR("The %s (%s) cannot be written as a blob; stored as NULL", what, object->className());
        return SqlNull{};
    }
    return std::move(*blob);
}

std::shared_ptr<TLObject> decodeStored(std::span<const uint8_t> blob, const char* table, int64_t key) {
    auto object = TLClassStore::sharedManager().deserialize(blob);
    if (!object) {
        LUM_LOG_ERROR("The %s row %lld holds a blob that does not decode (%zu bytes); skipped", table,
                      static_cast<long long>(key), blob.size());
    }
    return object;
}

void logWrongClass(const char* table, int64_t key, const char* className) {
    LUM_LOG_ERROR("The %s row %lld holds a %s, not what the table keeps; skipped", table,
                  static_cast<long long>(key), className);
}

std::shared_ptr<TL_localMessage> readMessage(const SqlRow& row, int serializedColumn, int unreadColumn,
                                             int64_t key) {
    auto message = decodeAs<TL_localMessage>(row.blobView(serializedColumn), "messages", key);
    // A negative `unreadColumn` means the query did not select that column, and the flag stays as
    // the blob gave it.
    if (message && unreadColumn >= 0) message->unread = row.integer(unreadColumn) != 0;
    return message;
}

}  // namespace lumoro::storage
