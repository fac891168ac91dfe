#pragma once
// What a message cell asks of the list about an own message whose sending
// failed: send it again (the list moves it to the newest end), delete it
// from its store and take its row out, and the window its alert goes on.
// The cell only reports; the list owns the items and the stores.

#include "chat/ui/messagelist/MessageTableItem.h"

namespace plat {
class Window;
}

namespace lumoro {

class MessageCellSending {
public:
    virtual ~MessageCellSending() = default;
    virtual void resendItem(const MessageTableItemPtr& item) = 0;
    virtual void deleteMessageOfItem(const MessageTableItemPtr& item) = 0;
    // None: no window to put the alert on (it is not shown).
    virtual plat::Window* alertWindow() = 0;
    // Whether the list is in its selection mode.
    virtual bool inSelectionMode() const = 0;
    // The user's "Download" of a received document the service announced.
    virtual void downloadDocumentOfItem(const MessageTableItemPtr& item) = 0;
};

}  // namespace lumoro
