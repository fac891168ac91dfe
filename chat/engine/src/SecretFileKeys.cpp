/*
 * Keeps the key and vector of secret files in the secret store, one text item per file id. save
 * and find share one store, which is opened on first use unless setSecretStore has put another in
 * place.
 */
#include "chat/engine/SecretFileKeys.h"

#include <mutex>
#include <string>

#include "HexText.h"
#include "platform/core/Log.h"
#include "store/SecretStore.h"

namespace lumoro {

namespace {

struct Holder {
    std::mutex mutex;
    std::shared_ptr<SecretStore> store;
};

Holder& holder() {
    static auto* instance = new Holder();
    return *instance;
}

std::shared_ptr<SecretStore> secretStore() {
    std::lock_guard lock(holder().mutex);
    // If opening gives null, nothing is remembered and the next call tries again. Setting a null
    // store likewise leads back to the default one.
    if (!holder().store) holder().store = SecretStore::openDefault();
    return holder().store;
}

using hextext::hex;
using hextext::unhex;

}  // namespace

void SecretFileKeys::setSecretStore(std::shared_ptr<SecretStore> store) {
    std::lock_guard lock(holder().mutex);
    holder().store = std::move(store);
}

// The item is "<key>:<vector>" in hexadecimal, under the file id in decimal.
bool SecretFileKeys::save(uint64_t fileId, const SecretFileKey& key) {
    auto store = secretStore();
    // Key bytes 01 02 with vector 03 are stored as "0102:03".
    if (!store || !store->store(kService, std::to_string(fileId), hex(key.key) + ":" + hex(key.iv))) {
        LUM_LOG_ERROR("the key of secret file %llu could not be kept", static_cast<unsigned long long>(fileId));
        return false;
    }
    return true;
}

std::optional<SecretFileKey> SecretFileKeys::find(uint64_t fileId) {
    auto store = secretStore();
    const auto item = store ? store->find(kService, std::to_string(fileId)) : std::nullopt;
    if (!item) return std::nullopt;
    // Hexadecimal text contains no colon, so the first one is the separator.
    const size_t colon = item->find(':');
    if (colon == std::string::npos) return std::nullopt;
    auto key = unhex(item->substr(0, colon));
    auto iv = unhex(item->substr(colon + 1));
    // A damaged half makes the whole item count as not found, so no caller gets a key without its
    // vector.
    if (!key || !iv) return std::nullopt;
    return SecretFileKey{std::move(*key), std::move(*iv)};
}

}  // namespace lumoro
