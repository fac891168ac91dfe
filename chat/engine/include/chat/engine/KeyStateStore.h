#pragma once
// Where the key states of secret chats keep their public part: one keyed
// object per chat in the collection "encrypted_params_collection" of the
// chat store's key-value store (the chat store's KeyStateRecords implements
// it). The shared key and the own exponent never go there; they live in the
// secret store (EncryptedParams).

#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace lumoro {

class KeyStateStore {
public:
    static constexpr const char* kCollection = "encrypted_params_collection";

    virtual ~KeyStateStore() = default;
    // The object under the key, read synchronously; none when there is none.
    virtual std::optional<plat::Value> read(const std::string& key) = 0;
    virtual void write(const std::string& key, const plat::Value& object) = 0;
};

}  // namespace lumoro
