#include "chat/engine/SecretFileKeys.h"

#include <mutex>
#include <string>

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
    if (!holder().store) holder().store = SecretStore::openDefault();
    return holder().store;
}

constexpr char kHexDigits[] = "0123456789abcdef";

std::string hex(const Bytes& bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes) {
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0xf];
    }
    return text;
}

std::optional<Bytes> unhex(const std::string& text) {
    if (text.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    Bytes bytes;
    bytes.reserve(text.size() / 2);
    for (size_t at = 0; at < text.size(); at += 2) {
        const int high = digit(text[at]), low = digit(text[at + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return bytes;
}

}  // namespace

void SecretFileKeys::setSecretStore(std::shared_ptr<SecretStore> store) {
    std::lock_guard lock(holder().mutex);
    holder().store = std::move(store);
}

// The item is "<key>:<vector>" in hexadecimal, under the file id in decimal.
bool SecretFileKeys::save(uint64_t fileId, const SecretFileKey& key) {
    auto store = secretStore();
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
    const size_t colon = item->find(':');
    if (colon == std::string::npos) return std::nullopt;
    auto key = unhex(item->substr(0, colon));
    auto iv = unhex(item->substr(colon + 1));
    if (!key || !iv) return std::nullopt;
    return SecretFileKey{std::move(*key), std::move(*iv)};
}

}  // namespace lumoro
