#pragma once
// The sender of a text in a secret chat.

#include "chat/engine/SecretSenderItem.h"

namespace lumoro {

class MessageSenderSecretItem : public SecretSenderItem {
public:
    // A self-destructing message to the dialog's secret chat; saved.
    static std::shared_ptr<MessageSenderSecretItem> initWithMessage(const std::string& text,
                                                                    std::shared_ptr<TL_conversation> dialog);
    // TLAPI_messages_sendEncrypted with the encrypted payload, dropped
    // (nothing when the chat has no key).
    void performRequest() override;
};

}  // namespace lumoro
