/*
 * Keeps CBOR-encoded values in one SQLite table, addressed by collection and key, and hands them
 * out inside transactions. Callers pass a block to the store; run() takes the locks, begins the
 * transaction and gives the block a KeyValueTransaction whose methods issue the SQL. Values pass
 * through seal() on the way in and unseal() on the way out, which add AES-GCM for two of the
 * collections. The sealing key is looked up at its first use, so the other collections work
 * without a secret store.
 */
#include "chat/store/KeyValueStore.h"

#include "CborValue.h"
#include "PrivateFile.h"
#include "chat/store/DatabaseQueue.h"
#include "platform/core/Log.h"
#include "store/AesGcm.h"
#include "store/SecretStore.h"
#include "store/StoreFileCheck.h"

namespace lumoro {
namespace {

// The pair is the primary key: one key may occur in several collections, and a second write to the
// same pair replaces its row.
constexpr const char* kCreateTable =
    "create table if not exists records (collection TEXT NOT NULL, key TEXT NOT NULL, value BLOB, "
    "PRIMARY KEY (collection, key))";

// Binds a sealed record to its place: moved to another key it does not open.
std::string placeOf(const std::string& key, const std::string& collection) { return collection + '\n' + key; }

std::string toHex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Reverses toHex: "2f" gives the byte 0x2f. An odd length, or a character outside 0-9 and a-f,
// capitals included, fails the whole text. An empty text gives an empty vector, which sealingKey()
// then refuses by its size.
std::optional<std::vector<uint8_t>> fromHex(const std::string& text) {
    if (text.size() % 2) return std::nullopt;
    std::vector<uint8_t> bytes;
    for (size_t at = 0; at < text.size(); at += 2) {
        auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        int high = digit(text[at]), low = digit(text[at + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return bytes;
}

}  // namespace

bool KeyValueStore::isSealedCollection(const std::string& collection) {
    return collection == kEncryptedParamsCollection || collection == kEncryptedImageCollection;
}

std::shared_ptr<KeyValueStore> KeyValueStore::open(const std::filesystem::path& file, SecretSource secrets,
                                                   std::string keyAccount) {
    std::shared_ptr<KeyValueStore> store(new KeyValueStore(std::move(secrets), std::move(keyAccount)));
    store_file::checkBeforeOpening(file, "chat key-value store");
    // Done before the database opens, so that a new file starts with the owner-only mode rather
    // than the one SQLite would give it.
    preparePrivateDatabaseFile(file, true);
    if (!store->db_.open(file) || !store->db_.execSql(kCreateTable)) {
        LUM_LOG_ERROR("The key-value store %s cannot be opened", file.c_str());
        return nullptr;
    }
    store->db_.setBusyTimeout(DatabaseQueue::kBusyTimeoutMs);
    return store;
}

void KeyValueStore::readWithBlock(const std::function<void(KeyValueTransaction&)>& block) { run(false, block); }
void KeyValueStore::readWriteWithBlock(const std::function<void(KeyValueTransaction&)>& block) { run(true, block); }

// An exception from the block rolls back its writes and goes on to the caller. A normal return
// commits, also when a call inside the block was refused and only logged.
void KeyValueStore::run(bool writable, const std::function<void(KeyValueTransaction&)>& block) {
    std::lock_guard lock(mutex_);
    auto guard = db_.lock();
    if (writable) db_.beginTransaction();
    else db_.beginDeferredTransaction();
    KeyValueTransaction transaction(*this, writable);
    try {
        block(transaction);
    } catch (...) {
        db_.rollback();
        throw;
    }
    db_.commit();
}

const std::optional<std::vector<uint8_t>>& KeyValueStore::sealingKey() {
    if (keyLooked_) return key_;
    // Set before the search, so that a failed search counts too: the key collections then stay
    // closed for the life of this object, and the cause is logged once.
    keyLooked_ = true;
    auto secrets = secrets_ ? secrets_() : nullptr;
    if (!secrets) {
        LUM_LOG_ERROR("No secret store: the key collections stay closed");
        return key_;
    }
    if (auto stored = secrets->find(kKeySecretKind, keyAccount_)) {
        key_ = fromHex(*stored);
        if (!key_ || key_->size() != aesgcm::kKeySize) {
            LUM_LOG_ERROR("The key of the key collections in the secret store is damaged; they stay closed");
            key_.reset();
        }
        return key_;
    }
    // Reached only when the secret store has no key. A fresh key is made just for a file whose two
    // sealed collections are both empty.
    const bool sealedRecordsExist =
        db_.queryInteger("select count(*) from records where collection in (?, ?)",
                         {std::string(kEncryptedParamsCollection), std::string(kEncryptedImageCollection)}) > 0;
    if (sealedRecordsExist) {
        // Their key is gone (or the secret store is another one now): keep
        // the records as they are rather than seal new ones under a new key.
        LUM_LOG_ERROR("The key of the key collections is missing from the secret store; they stay closed");
        return key_;
    }
    auto fresh = aesgcm::randomBytes(aesgcm::kKeySize);
    // The key comes into use only after the secret store has taken it; records sealed under an
    // unstored key could not be opened by the next run.
    if (fresh && secrets->store(kKeySecretKind, keyAccount_, toHex(*fresh))) key_ = fresh;
    else LUM_LOG_ERROR("The key of the key collections cannot be stored; they stay closed");
    return key_;
}

// Returns nothing when the collection is sealed and the key is unavailable. Plain collections get
// the bare CBOR and do not trigger the key lookup.
std::optional<Blob> KeyValueStore::seal(const plat::Value& object, const std::string& key,
                                        const std::string& collection) {
    auto bytes = encodeCbor(object);
    if (!isSealedCollection(collection)) return bytes;
    const auto& sealing = sealingKey();
    if (!sealing) return std::nullopt;
    return aesgcm::seal(*sealing, std::string(bytes.begin(), bytes.end()), placeOf(key, collection));
}

// Undoes seal() and needs the same key and collection. An unavailable key and a record that does
// not open give the same empty result.
std::optional<plat::Value> KeyValueStore::unseal(const Blob& stored, const std::string& key,
                                                 const std::string& collection) {
    if (!isSealedCollection(collection)) return decodeCbor(stored);
    const auto& sealing = sealingKey();
    if (!sealing) return std::nullopt;
    auto opened = aesgcm::open(*sealing, stored, placeOf(key, collection));
    if (!opened) return std::nullopt;
    return decodeCbor(std::span(reinterpret_cast<const uint8_t*>(opened->data()), opened->size()));
}

bool KeyValueTransaction::mayWrite(const char* what) const {
    if (!writable_) LUM_LOG_ERROR("%s in a read transaction of the key-value store: refused", what);
    return writable_;
}

std::optional<plat::Value> KeyValueTransaction::objectForKey(const std::string& key, const std::string& collection) {
    std::optional<Blob> stored;
    // The primary key allows one row at most, so the callback stops after the first.
    store_.db_.query("select value from records where collection = ? and key = ?", {collection, key},
                     [&](const SqlRow& row) {
                         stored = row.blob(0);
                         return false;
                     });
    if (!stored) return std::nullopt;
    auto value = store_.unseal(*stored, key, collection);
    if (!value) LUM_LOG_ERROR("The key-value record %s / %s does not read; skipped", collection.c_str(), key.c_str());
    return value;
}

// A null object removes the record. When sealing fails, a record already stored under this key
// stays as it was.
void KeyValueTransaction::setObject(const plat::Value& object, const std::string& key,
                                    const std::string& collection) {
    if (!mayWrite("A write")) return;
    if (object.is_null()) return removeObjectForKey(key, collection);
    auto sealed = store_.seal(object, key, collection);
    if (!sealed) {
        LUM_LOG_ERROR("The key-value record %s / %s cannot be sealed; not written", collection.c_str(), key.c_str());
        return;
    }
    store_.db_.execSql("insert or replace into records (collection, key, value) values (?, ?, ?)",
                       {collection, key, std::move(*sealed)});
}

void KeyValueTransaction::removeObjectForKey(const std::string& key, const std::string& collection) {
    if (!mayWrite("A removal")) return;
    store_.db_.execSql("delete from records where collection = ? and key = ?", {collection, key});
}

void KeyValueTransaction::removeAllObjectsInCollection(const std::string& collection) {
    if (!mayWrite("A removal")) return;
    store_.db_.execSql("delete from records where collection = ?", {collection});
}

// Keys are stored in the clear, so this also lists a sealed collection whose sealing key is
// missing.
std::vector<std::string> KeyValueTransaction::allKeysInCollection(const std::string& collection) {
    std::vector<std::string> keys;
    store_.db_.query("select key from records where collection = ? order by key", {collection},
                     [&](const SqlRow& row) {
                         keys.push_back(row.text(0));
                         return true;
                     });
    return keys;
}

}  // namespace lumoro
