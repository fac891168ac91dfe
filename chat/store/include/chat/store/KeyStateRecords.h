#pragma once
// The key states of secret chats in the key-value store's collection
// "encrypted_params_collection" (EncryptedParams reads and writes them here).

#include <memory>

#include "chat/engine/KeyStateStore.h"
#include "chat/store/KeyValueStore.h"

namespace lumoro {

class KeyStateRecords : public KeyStateStore {
public:
    // Null: nothing is read, writes go nowhere.
    explicit KeyStateRecords(std::shared_ptr<KeyValueStore> store) : store_(std::move(store)) {}

    std::optional<plat::Value> read(const std::string& key) override;
    void write(const std::string& key, const plat::Value& object) override;

private:
    std::shared_ptr<KeyValueStore> store_;
};

}  // namespace lumoro
