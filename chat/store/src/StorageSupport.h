#pragma once
// What the store's table families share: completions on the main queue,
// id lists bound as one value, blobs in and out of the registry, the clock.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "chat/engine/ChatEngine.h"
#include "platform/core/MainQueue.h"
#include "schema/Schema.h"
#include "store/SqlConnection.h"

namespace lumoro::storage {

// Calls the completion, when there is one, on the main queue.
template <typename Completion, typename... Args>
void onMain(Completion completion, Args... args) {
    if (!completion) return;
    plat::dispatchMain([completion = std::move(completion), ... args = std::move(args)]() mutable {
        completion(std::move(args)...);
    });
}

// Whole seconds since 1970 (the chat engine's clock).
inline int32_t now() { return ChatEngine::now(); }

// A list of ids as one bound JSON array, for "x in (select value from json_each(?))".
template <typename Id>
SqlValue idList(const std::vector<Id>& ids) {
    std::string text = "[";
    for (size_t at = 0; at < ids.size(); ++at) {
        if (at) text += ',';
        text += std::to_string(ids[at]);
    }
    return text + "]";
}
inline constexpr const char* kInIdList = " in (select value from json_each(?))";

// The registry's blob of the object, or NULL when there is none or it
// cannot be written whole (logged).
SqlValue blobOf(const TLObject* object, const char* what, bool isCacheSerialize = true);
inline SqlValue blobOf(const std::shared_ptr<TLObject>& object, const char* what, bool isCacheSerialize = true) {
    return blobOf(object.get(), what, isCacheSerialize);
}

// The object a stored blob holds, of the expected class; null (and logged
// with the table and the row's key) when it is cut, unknown or another class.
std::shared_ptr<TLObject> decodeStored(std::span<const uint8_t> blob, const char* table, int64_t key);
void logWrongClass(const char* table, int64_t key, const char* className);
template <typename T>
std::shared_ptr<T> decodeAs(std::span<const uint8_t> blob, const char* table, int64_t key) {
    auto object = decodeStored(blob, table, key);
    if (!object) return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed) logWrongClass(table, key, object->className());
    return typed;
}

// A stored message: the blob decoded, `unread` from the row's column.
std::shared_ptr<TL_localMessage> readMessage(const SqlRow& row, int serializedColumn, int unreadColumn,
                                             int64_t key);

}  // namespace lumoro::storage
