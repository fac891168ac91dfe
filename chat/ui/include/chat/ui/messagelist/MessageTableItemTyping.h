#pragma once
// The item of the typing row at the bottom of the message list (index 0):
// 17 points high, no message; with the plain row allowance the row is 29.

#include "chat/ui/messagelist/MessageTableItem.h"

namespace lumoro {

class MessageTableItemTyping : public MessageTableItem {
public:
    static constexpr double kHeight = 17;
    MessageTableItemTyping() {
        setViewSize({0, kHeight});
        setIsHeaderMessage(false);
    }
};

}  // namespace lumoro
