#include "chat/ui/messagelist/MessageTableItemText.h"

#include <algorithm>
#include <cmath>

#include "foundation/images/AttributedText.h"

namespace lumoro {

plat::Font MessageTableItemText::textFont() { return plat::Font::named("HelveticaNeue", 13); }

void MessageTableItemText::makeSizeByWidth(int32_t width) {
    width_ = width;
    const plat::Size measured = sizeWithWidth(text_, float(std::max(width, 1)), textFont());
    contentSize_ = {double(width), std::max(17.0, std::ceil(measured.height))};
}

}  // namespace lumoro
