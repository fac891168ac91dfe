#pragma once
// The sender of a plain text.

#include "chat/engine/SenderItem.h"

namespace lumoro {

class MessageSenderItem : public SenderItem {
public:
    // An outgoing text message to the dialog (not saved).
    static std::shared_ptr<MessageSenderItem> initWithMessage(const std::string& text,
                                                              std::shared_ptr<TL_conversation> dialog);
    // A sender of the service's own text record; it keeps the dialog.
    static std::shared_ptr<MessageSenderItem> initWithMessage1(const std::string& text,
                                                               std::shared_ptr<TL_conversation> dialog);
    int32_t sendingQueue() const { return 1; }
    // TLAPI_messages_sendBroadcast for a broadcast list, else
    // TLAPI_messages_sendMessage; dropped.
    void performRequest() override;
};

}  // namespace lumoro
