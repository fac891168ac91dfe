#pragma once
// The unread mark: a row of its own between the unread messages and the
// older ones, with the number of unread messages.

#include <string>

#include "chat/ui/messagelist/MessageTableItem.h"

namespace lumoro {

class MessageTableItemUnreadMark : public MessageTableItem {
public:
    static constexpr double kHeight = 30;
    explicit MessageTableItemUnreadMark(int32_t count) : count_(count) { contentSize_ = {0, kHeight}; }
    int32_t count() const { return count_; }
    std::string text() const;
    void makeSizeByWidth(int32_t width) override { contentSize_ = {double(width), kHeight}; }

private:
    int32_t count_;
};

}  // namespace lumoro
