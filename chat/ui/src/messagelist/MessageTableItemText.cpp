#include "chat/ui/messagelist/MessageTableItemText.h"

#include <algorithm>
#include <cmath>

#include "foundation/images/AttributedText.h"
#include "platform/core/Log.h"

namespace lumoro {

MessageTableItemText::MessageTableItemText(std::string text) : text_(std::move(text)) {
    if (text_.size() <= kLongestShownText) return;
    size_t cut = kLongestShownText;
    while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
    shown_ = text_.substr(0, cut) + "\u2026";
    LUM_LOG_INFO("a text of %zu bytes shows its first %zu", text_.size(), cut);
}

plat::Font MessageTableItemText::textFont() { return plat::Font::named("HelveticaNeue", 13); }

void MessageTableItemText::makeSizeByWidth(int32_t width) {
    width_ = width;
    const plat::Size measured = sizeWithWidth(shownText(), float(std::max(width, 1)), textFont());
    contentSize_ = {double(width), std::max(17.0, std::ceil(measured.height))};
}

}  // namespace lumoro
