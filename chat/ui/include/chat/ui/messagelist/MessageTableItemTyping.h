#pragma once
// The item of the typing row at the bottom of the message list (index 0):
// 17 points high, no message.

#include "chat/ui/messagelist/MessageTableItem.h"

namespace lumoro {

class MessageTableItemTyping : public MessageTableItem {
public:
    static constexpr double kHeight = 17;
    MessageTableItemTyping() { contentSize_ = {0, kHeight}; }
    void makeSizeByWidth(int32_t) override {}
};

}  // namespace lumoro
