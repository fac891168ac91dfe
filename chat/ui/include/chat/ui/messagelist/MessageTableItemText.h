#pragma once
// A text message: its text laid out in the list's content width.

#include <string>

#include "chat/ui/messagelist/MessageTableItem.h"
#include "platform/ui/Font.h"

namespace lumoro {

class MessageTableItemText : public MessageTableItem {
public:
    explicit MessageTableItemText(std::string text) : text_(std::move(text)) {}
    static plat::Font textFont();

    const std::string& text() const { return text_; }
    void makeSizeByWidth(int32_t width) override;
    std::string identifier() const override { return "text"; }

private:
    std::string text_;
};

}  // namespace lumoro
