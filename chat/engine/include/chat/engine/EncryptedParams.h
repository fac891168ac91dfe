#pragma once
// The key state of one secret chat: own secret exponent `a`, the public
// value `g_a`, the prime, the shared key with its fingerprint, the access
// hash and the state (0 waiting for the peer, 1 established, 2 cancelled).
// One record per chat for the life of the process (`findAndCreate`).
//
// Stored in two places: the public part as a keyed object under the chat id
// ("%d") in the key store (KeyStateStore), the shared key and the exponent
// in the secret store. Neither the key nor the exponent is ever logged.
// Any thread: the cache and each record take their own lock; the state
// handler runs on the main queue.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "chat/engine/KeyStateStore.h"
#include "platform/core/Value.h"
#include "schema/SerializedData.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

class SecretStore;

class EncryptedParams : public std::enable_shared_from_this<EncryptedParams> {
public:
    static constexpr const char* kSecretKind = "Lumoro Phone secret chat key";
    static constexpr size_t kSharedKeySize = 256;
    enum State : int32_t { kWaiting = 0, kEstablished = 1, kCancelled = 2 };
    using StateHandler = std::function<void(int32_t state)>;

    // Where records are read from and written to. Null: nothing is read,
    // writes go nowhere (until the application installs its stores).
    static void install(std::shared_ptr<KeyStateStore> records, std::shared_ptr<SecretStore> secrets);
    static UnsetLinks missing();
    // Forgets every cached record (a new account, the tests).
    static void dropCache();

    EncryptedParams(int32_t chatId, Bytes encryptKey, int64_t keyFingerprints, Bytes a, Bytes g_a, Bytes dhPrime,
                    int32_t state, int64_t accessHash);
    // A record from its stored object and secret, for the asked chat. An
    // object whose values are of the wrong kinds counts as none. A key that
    // is not 256 bytes is computed again from g_a, a and the prime when all
    // three are there.
    static std::shared_ptr<EncryptedParams> initWithYap(int32_t chatId, const std::optional<plat::Value>& object,
                                                        const std::optional<std::string>& secret);

    // The cached record of the chat, read from the stores on first use.
    static std::shared_ptr<EncryptedParams> findAndCreate(int32_t chatId);

    // The stored object: "chat_id", "key_fingerprints", "state",
    // "access_hash", and "g_a" and "dh_prime" when present.
    plat::Value yapObject() const;
    // The store key, the chat id in decimal.
    std::string key() const;
    // Writes both parts; replaces the cached record of the chat when one is cached.
    void save();

    int32_t n_id() const;
    Bytes encrypt_key() const;
    int64_t key_fingerprints() const;
    Bytes a() const;
    Bytes g_a() const;
    Bytes dh_prime() const;
    int32_t state() const;
    int64_t access_hash() const;

    void setEncryptKey(Bytes key);
    void setKeyFingerprints(int64_t fingerprints);
    void setA(Bytes a);
    void setG_a(Bytes g_a);
    void setDhPrime(Bytes prime);
    void setAccessHash(int64_t accessHash);
    // Stores the state, then tells the handler (when set) on the main queue,
    // also when the state did not change.
    void setState(int32_t state);
    void setStateHandler(StateHandler handler);

    // Whether a public value may be raised: 1 < value < prime - 1.
    static bool isSafePublicValue(const Bytes& value, const Bytes& prime);

private:
    mutable std::mutex mutex_;
    int32_t n_id_ = 0;
    Bytes encrypt_key_;
    int64_t key_fingerprints_ = 0;
    Bytes a_;
    Bytes g_a_;
    Bytes dh_prime_;
    int32_t state_ = kWaiting;
    int64_t access_hash_ = 0;
    StateHandler stateHandler_;
};

}  // namespace lumoro
