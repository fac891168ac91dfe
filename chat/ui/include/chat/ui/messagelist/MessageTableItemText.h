#pragma once
// A text message: its text cleaned (ends trimmed, runs of spaces folded,
// " -- " and double angle brackets typeset), coloured, with its links, and
// laid out in the list's content width less the date. A text longer than
// kLongestShownText bytes shows its beginning, cut at a code point and
// followed by an ellipsis: laying out a megabyte without a break opportunity
// holds the main thread for a minute. `text` keeps the whole cleaned text.

#include <cstdint>
#include <string>

#include "chat/ui/messagelist/MessageTableItem.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"

namespace lumoro {

class MessageTableItemText : public MessageTableItem {
public:
    static constexpr size_t kLongestShownText = 64 * 1024;
    // The width the item is first measured for, before the host measures it for the list.
    static constexpr int32_t kProvisionalWidth = 280;

    MessageTableItemText() = default;
    // A service text item of that content (sent messages, tests).
    explicit MessageTableItemText(const std::string& text);
    static plat::Font textFont();

    void initWithObject(const std::shared_ptr<TL_localMessage>& message) override;
    void initWithObject1(const lumMessage& message) override;

    const std::string& text() const { return text_; }
    // What the cell draws and the row is measured by.
    const std::string& shownText() const { return shown_.empty() ? text_ : shown_; }
    const plat::AttributedString& textAttributed() const { return textAttributed_; }
    const plat::AttributedString& nameAttritutedString() const { return name_; }
    const plat::AttributedString& forwardAttributedString() const { return forward_; }
    std::u16string selectableText() const override { return textAttributed_.text(); }
    // Whether every unit of the shown text is ASCII (worked out once, with the text).
    bool hasAsciiText() const { return asciiText_; }

    // Where the in-conversation search last found hits in this text: that
    // search's number and the place of this text's hits among its hits.
    // Only the search sets it; a later search leaves it stale.
    struct SearchPlace {
        uint64_t search = 0;
        size_t run = 0;
    };
    const SearchPlace& searchPlace() const { return searchPlace_; }
    void setSearchPlace(SearchPlace place) { searchPlace_ = place; }

    bool makeSizeByWidth(int32_t width) override;
    std::string identifier() const override { return "text"; }

private:
    void setText(const std::string& raw);
    void buildName(const std::string& name, int32_t userId);
    void buildForwardHeader();

    std::string text_;
    std::string shown_;  // empty when the whole text shows
    // Beside the shown text: a search walking every row reads them together.
    SearchPlace searchPlace_;
    bool asciiText_ = true;
    plat::AttributedString textAttributed_;
    plat::AttributedString name_;
    plat::AttributedString forward_;
};

}  // namespace lumoro
