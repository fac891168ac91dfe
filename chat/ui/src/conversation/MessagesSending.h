#pragma once
// The conversation screen's side of a cell's send-error alert: sending a
// failed message again, deleting it, the window the alert goes on, and
// whether the list is in its selection mode. Main thread only.

#include <memory>

#include "chat/ui/messagecells/MessageCellSending.h"

namespace lumoro {

class MessagesViewController;

class MessagesSending : public MessageCellSending {
public:
    explicit MessagesSending(std::weak_ptr<MessagesViewController> screen) : screen_(std::move(screen)) {}

    void resendItem(const MessageTableItemPtr& item) override;
    void deleteMessageOfItem(const MessageTableItemPtr& item) override;
    plat::Window* alertWindow() override;
    bool inSelectionMode() const override;
    void downloadDocumentOfItem(const MessageTableItemPtr& item) override;

private:
    std::weak_ptr<MessagesViewController> screen_;
};

}  // namespace lumoro
