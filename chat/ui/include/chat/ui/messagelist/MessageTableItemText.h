#pragma once
// A text message: its text laid out in the list's content width. A text
// longer than kLongestShownText bytes shows its beginning, cut at a code
// point and followed by an ellipsis: laying out a megabyte without a break
// opportunity holds the main thread for a minute. The message keeps its
// whole text.

#include <string>

#include "chat/ui/messagelist/MessageTableItem.h"
#include "platform/ui/Font.h"

namespace lumoro {

class MessageTableItemText : public MessageTableItem {
public:
    static constexpr size_t kLongestShownText = 64 * 1024;

    explicit MessageTableItemText(std::string text);
    static plat::Font textFont();

    const std::string& text() const { return text_; }
    // What the cell draws and the row is measured by.
    const std::string& shownText() const { return shown_.empty() ? text_ : shown_; }
    void makeSizeByWidth(int32_t width) override;
    std::string identifier() const override { return "text"; }

private:
    std::string text_;
    std::string shown_;  // empty when the whole text shows
};

}  // namespace lumoro
