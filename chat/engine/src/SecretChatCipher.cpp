#include "chat/engine/SecretChatCipher.h"

#include "chat/engine/EncryptedParams.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {

// The chat's shared key when it has one the scheme can use.
std::optional<Bytes> sharedKey(int32_t chatId) {
    Bytes key = EncryptedParams::findAndCreate(chatId)->encrypt_key();
    if (key.size() < Crypto::kSchemeKeySpan) return std::nullopt;
    return key;
}

}  // namespace

std::optional<Bytes> SecretChatCipher::decrypt(int32_t chatId, const Bytes& payload) {
    auto key = sharedKey(chatId);
    if (!key) {
        LUM_LOG_WARN("a secret message of chat %d arrived without a shared key; dropped", chatId);
        return std::nullopt;
    }
    auto plain = SecretPayload::open(*key, payload);
    if (!plain) LUM_LOG_ERROR("a secret message of chat %d (%zu bytes) failed its checks; dropped", chatId, payload.size());
    return plain;
}

std::optional<Bytes> SecretChatCipher::encrypt(int32_t chatId, const Bytes& blob) {
    auto key = sharedKey(chatId);
    if (!key) {
        LUM_LOG_WARN("secret chat %d has no shared key; nothing is encrypted", chatId);
        return std::nullopt;
    }
    return SecretPayload::seal(*key, blob);
}

}  // namespace lumoro
