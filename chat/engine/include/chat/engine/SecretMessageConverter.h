#pragma once
// Turns a received secret-chat message into the local chat model: the text
// is decrypted through the installed SecretChatDecryptor and read as one
// schema object; a decrypted message becomes a self-destructing local
// message, a service message a local service message (a new time to live,
// a screenshot notice) or an effect (a deletion by random id, a flushed
// history). The key and vector of a received file go to the secret store
// (SecretFileKeys). A text that decrypts to nothing known is logged and
// dropped. Runs on the caller's thread; the store's completions on the
// main queue.

#include <memory>

#include "chat/engine/SecretChatDecryptor.h"
#include "schema/Schema.h"

namespace lumoro {

class SecretMessageConverter {
public:
    // Null: no chat has a key state (every message answers null).
    static void setDecryptor(std::shared_ptr<SecretChatDecryptor> decryptor);

    // The local message, or null: no key state, no such secret chat, an
    // effect that makes no message, or a text that does not read.
    static std::shared_ptr<TL_localMessage> defaultMessage(const SVEncryptedMessage& message);
    // The message media of a decrypted media and its file (never null).
    static std::shared_ptr<SVMessageMedia> mediaFromEncryptedMessage(const std::shared_ptr<SVDecryptedMessageMedia>& media,
                                                                     const std::shared_ptr<SVEncryptedFile>& file);
};

}  // namespace lumoro
