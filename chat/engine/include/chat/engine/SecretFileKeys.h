#pragma once
// The key and initialisation vector of each received secret-chat file, kept
// in the secret store under the file's id (never in a database file), for
// the download that decrypts it later. Any thread.

#include <cstdint>
#include <memory>
#include <optional>

#include "schema/SerializedData.h"

namespace lumoro {

class SecretStore;

struct SecretFileKey {
    Bytes key;
    Bytes iv;
};

class SecretFileKeys {
public:
    static constexpr const char* kService = "Lumoro Phone secret file key";

    // Null: the default secret store, opened on first use.
    static void setSecretStore(std::shared_ptr<SecretStore> store);

    // False when the secret store refused it (logged without the key).
    static bool save(uint64_t fileId, const SecretFileKey& key);
    static std::optional<SecretFileKey> find(uint64_t fileId);
};

}  // namespace lumoro
