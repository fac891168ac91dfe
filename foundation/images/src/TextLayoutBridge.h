#pragma once
// Wrapped text layout through Qt's text engine with the view layer's fonts.

#include "platform/ui/AttributedString.h"
#include "platform/ui/Geometry.h"

namespace lumoro::qtbridge {

// The used rectangle's size of `text` laid out in lines of at most `width`
// points (no wrapping when `width` is not positive).
plat::Size usedTextSize(const plat::AttributedString& text, double width);

}  // namespace lumoro::qtbridge
