/*
 * Reads and writes single values by key in one fixed collection of a key-value store; without a
 * store, a read gives none and a write does nothing.
 */
#include "chat/store/KeyStateRecords.h"

namespace lumoro {

std::optional<plat::Value> KeyStateRecords::read(const std::string& key) {
    std::optional<plat::Value> object;
    if (store_) store_->readWithBlock([&](KeyValueTransaction& transaction) {
        object = transaction.objectForKey(key, kCollection);
    });
    return object;
}

void KeyStateRecords::write(const std::string& key, const plat::Value& object) {
    if (store_) store_->readWriteWithBlock([&](KeyValueTransaction& transaction) {
        transaction.setObject(object, key, kCollection);
    });
}

}  // namespace lumoro
