/*
 * Encrypts and decrypts secret chat content with the key kept for each chat. One object serves
 * both as the installed SecretChatCrypto and as the message converter's decryptor. Payload calls
 * fetch the chat's key themselves, while encryptPart works with the key and vector of its caller.
 */
#include "chat/engine/SecretChatCipher.h"

#include "chat/engine/EncryptedParams.h"
#include "chat/engine/SecretMessageConverter.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {

// The chat's shared key when it has one the scheme can use.
std::optional<Bytes> sharedKey(int32_t chatId) {
    Bytes key = EncryptedParams::findAndCreate(chatId)->encrypt_key();
    // A key shorter than the scheme reads counts as no key, so the callers need just one check.
    if (key.size() < Crypto::kSchemeKeySpan) return std::nullopt;
    return key;
}

}  // namespace

void SecretChatCipher::installShared() {
    auto cipher = std::make_shared<SecretChatCipher>();
    SecretChatCrypto::install(cipher);
    SecretMessageConverter::setDecryptor(cipher);
}

std::optional<Bytes> SecretChatCipher::encryptPart(int32_t partIndex, const Bytes& part, const Bytes& key, Bytes& iv) {
    // The cipher works in place, so it gets a copy and the caller's part stays unchanged. The
    // vector is the caller's own buffer, and changes made to it carry over to the next part.
    Bytes data = part;
    if (!Crypto::aesEncryptModify(data, key, iv, true)) {
        LUM_LOG_ERROR("part %d of an encrypted upload was refused (%zu bytes)", partIndex, part.size());
        return std::nullopt;
    }
    return data;
}

std::optional<Bytes> SecretChatCipher::encryptPayload(int32_t chatId, const Bytes& data) {
    auto key = sharedKey(chatId);
    if (!key) {
        LUM_LOG_WARN("secret chat %d has no shared key; nothing is encrypted", chatId);
        return std::nullopt;
    }
    return SecretPayload::seal(*key, data);
}

std::optional<Bytes> SecretChatCipher::decrypt(int32_t chatId, const Bytes& payload) {
    auto key = sharedKey(chatId);
    if (!key) {
        LUM_LOG_WARN("a secret message of chat %d arrived without a shared key; dropped", chatId);
        return std::nullopt;
    }
    // The result still begins with the length field; SecretMessageConverter depends on that and
    // skips it itself.
    auto plain = SecretPayload::open(*key, payload);
    if (!plain) LUM_LOG_ERROR("a secret message of chat %d (%zu bytes) failed its checks; dropped", chatId, payload.size());
    return plain;
}

std::optional<Bytes> SecretChatCipher::decryptPayload(int32_t chatId, const Bytes& payload) {
    auto plain = decrypt(chatId, payload);
    if (!plain) return std::nullopt;
    // Unlike decrypt, this drops the length field and returns what follows it.
    return Bytes(plain->begin() + SecretPayload::kLengthSize, plain->end());
}

}  // namespace lumoro
