#pragma once
// The secret-chat crypto on OpenSSL: upload parts under AES-256-IGE with the
// running vector, and message payloads under each chat's shared key
// (EncryptedParams): received ones opened with every check
// (SecretPayload::open), outgoing ones sealed. A payload that fails is
// logged by chat id and dropped; no key or plain text is logged. Any thread.

#include "chat/engine/SecretChatCrypto.h"
#include "chat/engine/SecretChatDecryptor.h"
#include "chat/engine/SecretPayload.h"

namespace lumoro {

class SecretChatCipher : public SecretChatCrypto, public SecretChatDecryptor {
public:
    // Installs one cipher for the senders and uploads (SecretChatCrypto) and
    // for received messages (SecretMessageConverter). ChatEngine::start does.
    static void installShared();

    std::optional<Bytes> encryptPart(int32_t partIndex, const Bytes& part, const Bytes& key, Bytes& iv) override;
    std::optional<Bytes> encryptPayload(int32_t chatId, const Bytes& data) override;
    // The data alone (without its length word).
    std::optional<Bytes> decryptPayload(int32_t chatId, const Bytes& payload) override;
    // The length word, then the data (what the message conversion reads).
    std::optional<Bytes> decrypt(int32_t chatId, const Bytes& payload) override;
};

}  // namespace lumoro
