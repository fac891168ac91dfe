#pragma once
// Secret-chat payloads under each chat's shared key (EncryptedParams):
// received ones opened with every check (SecretPayload::open), outgoing ones
// sealed. A payload that fails is logged by chat id and dropped; no key or
// plain text is logged. Any thread.

#include "chat/engine/SecretChatDecryptor.h"
#include "chat/engine/SecretPayload.h"

namespace lumoro {

class SecretChatCipher : public SecretChatDecryptor {
public:
    std::optional<Bytes> decrypt(int32_t chatId, const Bytes& payload) override;
    // The payload of a blob for the chat; none while the chat has no shared key.
    std::optional<Bytes> encrypt(int32_t chatId, const Bytes& blob);
};

}  // namespace lumoro
