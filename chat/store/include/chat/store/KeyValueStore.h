#pragma once
// The key-value store beside the chat database ("yap_store.db"): values
// (plat::Value, kept as CBOR) by collection and key. Transactions run
// synchronously on the caller's thread, one at a time; a read transaction
// sees one consistent state, a read-write one commits as a whole.
//
// The two key collections ("encrypted_params_collection": a secret chat's
// key state; "encrypted_image_collection": a media file's key and iv) are
// sealed with AES-256-GCM under a key of the account kept in the secret
// store, never written in clear.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "store/SqlConnection.h"

namespace lumoro {

class SecretStore;
class KeyValueStore;

class KeyValueTransaction {
public:
    std::optional<plat::Value> objectForKey(const std::string& key, const std::string& collection);
    // A null object removes the record. Refused (logged) in a read transaction.
    void setObject(const plat::Value& object, const std::string& key, const std::string& collection);
    void removeObjectForKey(const std::string& key, const std::string& collection);
    void removeAllObjectsInCollection(const std::string& collection);
    std::vector<std::string> allKeysInCollection(const std::string& collection);

private:
    friend class KeyValueStore;
    KeyValueTransaction(KeyValueStore& store, bool writable) : store_(store), writable_(writable) {}
    bool mayWrite(const char* what) const;

    KeyValueStore& store_;
    bool writable_;
};

class KeyValueStore {
public:
    static constexpr const char* kFileName = "yap_store.db";
    static constexpr const char* kEncryptedParamsCollection = "encrypted_params_collection";
    static constexpr const char* kEncryptedImageCollection = "encrypted_image_collection";
    // The secret store's kind for the key; its account is the chat account.
    static constexpr const char* kKeySecretKind = "Lumoro Phone chat key store";

    using SecretSource = std::function<std::shared_ptr<SecretStore>()>;

    // Opens (creating, 0600) the file; null when it cannot be opened (logged).
    static std::shared_ptr<KeyValueStore> open(const std::filesystem::path& file, SecretSource secrets,
                                               std::string keyAccount);

    void readWithBlock(const std::function<void(KeyValueTransaction&)>& block);
    void readWriteWithBlock(const std::function<void(KeyValueTransaction&)>& block);

    static bool isSealedCollection(const std::string& collection);

private:
    friend class KeyValueTransaction;
    KeyValueStore(SecretSource secrets, std::string keyAccount)
        : secrets_(std::move(secrets)), keyAccount_(std::move(keyAccount)) {}
    void run(bool writable, const std::function<void(KeyValueTransaction&)>& block);

    std::optional<Blob> seal(const plat::Value& object, const std::string& key, const std::string& collection);
    std::optional<plat::Value> unseal(const Blob& stored, const std::string& key, const std::string& collection);
    // The key of the sealed collections: read from the secret store, or made
    // and stored there when no sealed record exists yet. None when it cannot be had.
    const std::optional<std::vector<uint8_t>>& sealingKey();

    std::mutex mutex_;  // one transaction at a time
    SqlConnection db_;
    SecretSource secrets_;
    std::string keyAccount_;
    bool keyLooked_ = false;
    std::optional<std::vector<uint8_t>> key_;
};

}  // namespace lumoro
