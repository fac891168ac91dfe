#pragma once
// A marked range of message text: the selection (the one real mark of a
// text view) or a hit of the in-chat search.

#include <optional>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"

namespace lumoro {

struct SVCTextMark {
    plat::TextRange range;
    std::optional<plat::Color> color;  // none: the view's selection colour
    bool real = false;
};

}  // namespace lumoro
