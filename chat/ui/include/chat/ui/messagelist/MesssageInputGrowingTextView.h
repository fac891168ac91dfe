#pragma once
// The composer's text input: the kit's growing text view in the composer's
// look (HelveticaNeue 13, a blue caret, a grey placeholder, a rounded grey
// border 2 points wide on double-density screens), plain text only. A paste
// goes to the paste handler first (files and pictures become sends); the
// text is pasted when it declines.

#include <functional>

#include "uikit/text/OVGrowingTextView.h"

namespace lumoro {

class MesssageInputGrowingTextView : public OVGrowingTextView {
public:
    // The emoji button's width (30) and a margin, kept free at the right.
    static constexpr double kEmojiButtonRoom = 34;

    using OVGrowingTextView::OVGrowingTextView;
    void initialize() override;

    // True when the handler took the pasteboard.
    void setPasteHandler(std::function<bool()> handler) { pasteHandler_ = std::move(handler); }
    void paste() override;

private:
    std::function<bool()> pasteHandler_;
};

}  // namespace lumoro
