/*
 * Keeps the key state of secret chats: one record per chat id, cached in memory and backed by two
 * installed stores. The record store holds the plain fields, while the shared key and the private
 * exponent go to the secret store as one text item. Lookups fill the cache from both stores,
 * setters change only memory, and nothing is written back until save is called. Each record has
 * its own mutex, and a separate registry mutex guards the cache and the stores.
 */
#include "chat/engine/EncryptedParams.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>

#include <map>

#include "chat/engine/Crypto.h"
#include "foundation/LoopingUtils.h"
#include "HexText.h"
#include "platform/core/Log.h"
#include "store/SecretStore.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

namespace {

// Where both locks are needed, the registry mutex is taken first and a record's mutex second, as
// save does through n_id(). Taking the registry mutex while holding a record's mutex could
// deadlock.
struct Registry {
    std::mutex mutex;  // the cache and the installed stores
    std::map<int32_t, std::shared_ptr<EncryptedParams>> cache;
    std::shared_ptr<KeyStateStore> records;
    std::shared_ptr<SecretStore> secrets;
};

Registry& registry() {
    // Allocated once and not destroyed, so it can still be used while other static objects are
    // torn down at exit.
    static auto* instance = new Registry();
    return *instance;
}

using hextext::hex;
using hextext::unhex;

// The secret item: the shared key and the exponent, "<key>:<a>" in hexadecimal.
std::string secretItem(const Bytes& key, const Bytes& a) { return hex(key) + ":" + hex(a); }

struct SecretPart {
    Bytes key;
    Bytes a;
};

// Hexadecimal digits contain no colon, so the first one is the separator. "0a1b:ff" gives a
// two-byte key 0a 1b and a one-byte exponent ff. If either half does not decode, the whole item is
// rejected.
std::optional<SecretPart> readSecret(const std::string& item) {
    const size_t colon = item.find(':');
    if (colon == std::string::npos) return std::nullopt;
    auto key = unhex(std::string_view(item).substr(0, colon));
    auto a = unhex(std::string_view(item).substr(colon + 1));
    if (!key || !a) return std::nullopt;
    return SecretPart{std::move(*key), std::move(*a)};
}

// An absent field passes and is later read as zero or as empty bytes; only a field of the wrong
// kind makes the object malformed.
bool isWhole(const plat::Value& object, const char* name) {
    return !object.contains(name) || object[name].is_number_integer();
}
bool isBytes(const plat::Value& object, const char* name) {
    return !object.contains(name) || object[name].is_binary();
}

// The stored object's values are of the kinds the record writes.
bool wellFormed(const plat::Value& object) {
    return object.is_object() && isWhole(object, "chat_id") && isWhole(object, "key_fingerprints") &&
           isWhole(object, "state") && isWhole(object, "access_hash") && isBytes(object, "g_a") &&
           isBytes(object, "dh_prime");
}

template <typename T>
T whole(const plat::Value& object, const char* name) {
    return object.contains(name) ? object[name].get<T>() : T{};
}

// Relies on wellFormed having checked that a present field is binary.
Bytes bytesOf(const plat::Value& object, const char* name) {
    if (!object.contains(name)) return {};
    const auto& binary = object[name].get_binary();
    return Bytes(binary.begin(), binary.end());
}

using ParamNumber = std::unique_ptr<BIGNUM, decltype(&BN_free)>;

}  // namespace

// Records already in the cache are not read again from the new stores; dropCache has to be called
// for that.
void EncryptedParams::install(std::shared_ptr<KeyStateStore> records, std::shared_ptr<SecretStore> secrets) {
    std::lock_guard lock(registry().mutex);
    registry().records = std::move(records);
    registry().secrets = std::move(secrets);
}

UnsetLinks EncryptedParams::missing() {
    std::lock_guard lock(registry().mutex);
    if (registry().records && registry().secrets) return {};
    return {"EncryptedParams.install"};
}

void EncryptedParams::dropCache() {
    std::lock_guard lock(registry().mutex);
    registry().cache.clear();
}

EncryptedParams::EncryptedParams(int32_t chatId, Bytes encryptKey, int64_t keyFingerprints, Bytes a, Bytes g_a,
                                 Bytes dhPrime, int32_t state, int64_t accessHash)
    : n_id_(chatId),
      encrypt_key_(std::move(encryptKey)),
      key_fingerprints_(keyFingerprints),
      a_(std::move(a)),
      g_a_(std::move(g_a)),
      dh_prime_(std::move(dhPrime)),
      state_(state),
      access_hash_(accessHash) {}

// Starts from a blank record in the waiting state and fills in what can be read, so the result is
// never null. A missing or malformed object gives the blank record, and an unreadable secret
// leaves the key and exponent empty but keeps the other fields.
std::shared_ptr<EncryptedParams> EncryptedParams::initWithYap(int32_t chatId, const std::optional<plat::Value>& object,
                                                              const std::optional<std::string>& secret) {
    auto record = std::make_shared<EncryptedParams>(chatId, Bytes{}, 0, Bytes{}, Bytes{}, Bytes{}, kWaiting, 0);
    if (!object) return record;
    if (!wellFormed(*object)) {
        LUM_LOG_ERROR("the stored key state of secret chat %d is not one; read as none", chatId);
        return record;
    }
    const auto storedId = whole<int32_t>(*object, "chat_id");
    // On a mismatch the id asked for wins, because the record is stored and cached under it.
    if (object->contains("chat_id") && storedId != chatId)
        LUM_LOG_WARN("the stored key state under %d names chat %d; kept under %d", chatId, storedId, chatId);
    record->key_fingerprints_ = whole<int64_t>(*object, "key_fingerprints");
    record->state_ = whole<int32_t>(*object, "state");
    record->access_hash_ = whole<int64_t>(*object, "access_hash");
    record->g_a_ = bytesOf(*object, "g_a");
    record->dh_prime_ = bytesOf(*object, "dh_prime");
    if (secret) {
        if (auto part = readSecret(*secret)) {
            record->encrypt_key_ = std::move(part->key);
            record->a_ = std::move(part->a);
        } else {
            LUM_LOG_ERROR("the secret of secret chat %d does not read; its key is left empty", chatId);
        }
    }
    // A key of the wrong length is computed anew as g_a to the power a, modulo the prime. In small
    // numbers, g_a 8, a 3 and prime 23 give 512 mod 23 = 6. If the computation fails, the key
    // stays as it was read.
    if (record->encrypt_key_.size() != kSharedKeySize && !record->a_.empty() && !record->g_a_.empty() &&
        !record->dh_prime_.empty()) {
        if (auto key = Crypto::exp(record->g_a_, record->a_, record->dh_prime_)) record->encrypt_key_ = std::move(*key);
    }
    return record;
}

// The registry mutex is held through the store reads, so two threads asking for the same chat get
// the same record. A chat with nothing stored is cached too, as a blank record.
std::shared_ptr<EncryptedParams> EncryptedParams::findAndCreate(int32_t chatId) {
    std::lock_guard lock(registry().mutex);
    auto& cached = registry().cache[chatId];
    if (cached) return cached;
    const std::string key = std::to_string(chatId);
    std::optional<plat::Value> object;
    std::optional<std::string> secret;
    if (registry().records) object = registry().records->read(key);
    // The secret is looked up only when a record exists; without one it would not be used.
    if (object && registry().secrets) secret = registry().secrets->find(kSecretKind, key);
    cached = initWithYap(chatId, object, secret);
    return cached;
}

plat::Value EncryptedParams::yapObject() const {
    std::lock_guard lock(mutex_);
    plat::Value object = plat::Value::object();
    object["chat_id"] = n_id_;
    object["key_fingerprints"] = key_fingerprints_;
    object["state"] = static_cast<uint32_t>(state_);
    object["access_hash"] = access_hash_;
    // Empty values are left out, and bytesOf turns the missing fields back into empty bytes on
    // reading.
    if (!g_a_.empty()) object["g_a"] = plat::Value::binary(g_a_);
    if (!dh_prime_.empty()) object["dh_prime"] = plat::Value::binary(dh_prime_);
    return object;
}

std::string EncryptedParams::key() const { return std::to_string(n_id()); }

// Takes its copies of the record first and calls the stores with no lock held, so slow storage
// does not block other users of the record or the registry.
void EncryptedParams::save() {
    const std::string storeKey = key();
    const plat::Value object = yapObject();
    std::string secret;
    {
        std::lock_guard lock(mutex_);
        secret = secretItem(encrypt_key_, a_);
    }
    std::shared_ptr<KeyStateStore> records;
    std::shared_ptr<SecretStore> secrets;
    {
        std::lock_guard lock(registry().mutex);
        auto found = registry().cache.find(n_id());
        // If another object is cached for this chat, the saved one takes its place, so later
        // lookups see what was written. A chat that is not cached is not added. The weak pointer
        // yields nothing when no shared_ptr owns this object, and the cache then stays unchanged.
        if (found != registry().cache.end() && found->second.get() != this)
            if (auto self = weak_from_this().lock()) found->second = std::move(self);
        records = registry().records;
        secrets = registry().secrets;
    }
    // The secret is stored before the record, because a lookup that finds a record goes on to ask
    // for its secret. A failure here is logged and the record is still written.
    if (secrets && !secrets->store(kSecretKind, storeKey, secret))
        LUM_LOG_ERROR("the key of secret chat %s could not be kept", storeKey.c_str());
    // Wipes this text copy of the key once the store has had it. Unlike a plain memset, this call
    // is not optimised away.
    OPENSSL_cleanse(secret.data(), secret.size());
    if (records) records->write(storeKey, object);
    if (!records || !secrets) logUnsetLink("EncryptedParams.install", "keeping the key state of a secret chat");
}

int32_t EncryptedParams::n_id() const {
    std::lock_guard lock(mutex_);
    return n_id_;
}
// Returns a copy, since a reference would be read outside the lock.
Bytes EncryptedParams::encrypt_key() const {
    std::lock_guard lock(mutex_);
    return encrypt_key_;
}
int64_t EncryptedParams::key_fingerprints() const {
    std::lock_guard lock(mutex_);
    return key_fingerprints_;
}
Bytes EncryptedParams::a() const {
    std::lock_guard lock(mutex_);
    return a_;
}
Bytes EncryptedParams::g_a() const {
    std::lock_guard lock(mutex_);
    return g_a_;
}
Bytes EncryptedParams::dh_prime() const {
    std::lock_guard lock(mutex_);
    return dh_prime_;
}
int32_t EncryptedParams::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}
int64_t EncryptedParams::access_hash() const {
    std::lock_guard lock(mutex_);
    return access_hash_;
}

void EncryptedParams::setEncryptKey(Bytes key) {
    std::lock_guard lock(mutex_);
    encrypt_key_ = std::move(key);
}
void EncryptedParams::setKeyFingerprints(int64_t fingerprints) {
    std::lock_guard lock(mutex_);
    key_fingerprints_ = fingerprints;
}
void EncryptedParams::setA(Bytes a) {
    std::lock_guard lock(mutex_);
    a_ = std::move(a);
}
void EncryptedParams::setG_a(Bytes g_a) {
    std::lock_guard lock(mutex_);
    g_a_ = std::move(g_a);
}
void EncryptedParams::setDhPrime(Bytes prime) {
    std::lock_guard lock(mutex_);
    dh_prime_ = std::move(prime);
}
void EncryptedParams::setAccessHash(int64_t accessHash) {
    std::lock_guard lock(mutex_);
    access_hash_ = accessHash;
}

// The handler is copied under the lock and run later on the main queue, so it may call back into
// this record. It receives the value set by this call, even if the state has changed again by
// then.
void EncryptedParams::setState(int32_t state) {
    StateHandler handler;
    {
        std::lock_guard lock(mutex_);
        state_ = state;
        handler = stateHandler_;
    }
    if (handler) LoopingUtils::runOnMainQueueAsync([handler, state] { handler(state); });
}

// A notification already queued still goes to the earlier handler.
void EncryptedParams::setStateHandler(StateHandler handler) {
    std::lock_guard lock(mutex_);
    stateHandler_ = std::move(handler);
}

// Accepts values strictly between 1 and prime - 1, both read as big-endian numbers. For prime 23,
// 2 to 21 pass while 0, 1 and 22 do not. An empty prime reads as 0, making the upper bound -1, so
// nothing passes. A failed allocation also gives false.
bool EncryptedParams::isSafePublicValue(const Bytes& value, const Bytes& prime) {
    ParamNumber number(BN_bin2bn(value.data(), static_cast<int>(value.size()), nullptr), BN_free);
    ParamNumber modulus(BN_bin2bn(prime.data(), static_cast<int>(prime.size()), nullptr), BN_free);
    ParamNumber upper(BN_new(), BN_free);
    if (!number || !modulus || !upper || !BN_copy(upper.get(), modulus.get()) || !BN_sub_word(upper.get(), 1))
        return false;
    return BN_cmp(number.get(), BN_value_one()) > 0 && BN_cmp(number.get(), upper.get()) < 0;
}

}  // namespace lumoro
