#pragma once
// What the senders and uploads need of the secret-chat crypto: the parts of
// an encrypted upload and the payload of a secret message. The chat crypto
// implements it and installs it once (SecretChatCrypto::install); until then
// nothing is encrypted: a secret payload is none and an encrypted upload
// fails. Any thread may call.

#include <cstdint>
#include <memory>
#include <optional>

#include "schema/SerializedData.h"

namespace lumoro {

class SecretChatCrypto {
public:
    virtual ~SecretChatCrypto() = default;

    // Part `partIndex` of an encrypted upload: `part` (its length a multiple
    // of 16) under AES-256 in IGE mode with the 32-byte `key`, continuing the
    // 32-byte `iv`, which is advanced in place for the next part. None when
    // the key or vector is malformed.
    virtual std::optional<Bytes> encryptPart(int32_t partIndex, const Bytes& part, const Bytes& key, Bytes& iv) = 0;

    // The payload of a secret message in the chat (key fingerprint, message
    // key, then the length-prefixed, padded and encrypted data); none when
    // the chat has no key.
    virtual std::optional<Bytes> encryptPayload(int32_t chatId, const Bytes& data) = 0;
    // The data of a payload made as above, after checking its fingerprint,
    // message key and length; none when any check fails.
    virtual std::optional<Bytes> decryptPayload(int32_t chatId, const Bytes& payload) = 0;

    // The installed crypto, or null.
    static void install(std::shared_ptr<SecretChatCrypto> crypto);
    static std::shared_ptr<SecretChatCrypto> current();
};

}  // namespace lumoro
