#pragma once
// What the secret-message conversion needs of a secret chat's key state:
// the plain text of a received message. The chat crypto implements it;
// until one is installed (SecretMessageConverter::setDecryptor) no chat has
// a key state and nothing is decrypted.

#include <cstdint>
#include <optional>

#include "schema/SerializedData.h"

namespace lumoro {

class SecretChatDecryptor {
public:
    virtual ~SecretChatDecryptor() = default;

    // The decrypted text (a 4-byte length, then exactly that many bytes: one
    // schema object) of the whole received payload (key fingerprint,
    // message key, ciphertext); none when the chat has no key state or the
    // payload does not pass its checks.
    virtual std::optional<Bytes> decrypt(int32_t chatId, const Bytes& payload) = 0;
};

}  // namespace lumoro
