#pragma once
// The conversation screen's side of picking messages in the list: a press
// on a cell's check zone enters the selection state, a press while it is on
// flips that row's pick, and a drag with the button down gives every row it
// passes the value the press gave. Main thread only.

#include <memory>

#include "chat/ui/messagecells/MessageCellPicking.h"
#include "chat/ui/messagelist/MessageTableItem.h"

namespace lumoro {

class MessagesViewController;

class MessagesPicking : public MessageCellPicking {
public:
    explicit MessagesPicking(std::weak_ptr<MessagesViewController> screen) : screen_(std::move(screen)) {}

    void pickPressed(MessageTableCellContainerView& cell) override;
    void pickDragged(plat::Point inWindow) override;
    void pickReleased() override { buttonDown_ = false; }

private:
    void selectionClick(MessagesViewController& screen, MessageTableCellContainerView& cell);
    std::weak_ptr<MessagesViewController> screen_;
    std::weak_ptr<MessageTableItem> startingItem_;
    bool buttonDown_ = false;
    bool dragValue_ = false;
};

}  // namespace lumoro
