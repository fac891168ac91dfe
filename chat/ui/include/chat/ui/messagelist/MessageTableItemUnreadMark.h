#pragma once
// The unread mark: a row of its own, 26 points high, between the unread
// messages and the older ones, with the number of unread messages. Its row
// size is its stored size, with no header allowance.

#include <string>

#include "chat/ui/messagelist/MessageTableItem.h"

namespace lumoro {

class MessageTableItemUnreadMark : public MessageTableItem {
public:
    static constexpr double kHeight = 26;
    explicit MessageTableItemUnreadMark(int32_t count) : count_(count) { setViewSize({0, kHeight}); }
    int32_t count() const { return count_; }
    int32_t unread_count() const { return count_; }
    // The localised "Messages.UnreadMessages" with the count filled in where the text has a place for it.
    std::string text() const;
    plat::Size viewSize() const override { return storedViewSize(); }

private:
    int32_t count_;
};

}  // namespace lumoro
