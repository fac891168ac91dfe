#pragma once
// Laid-out texts kept and shared: a view that shows a text again (a list row
// scrolled back into sight, a row view filled again with a text it showed,
// the same text in another row) takes the layout made before instead of
// shaping every line anew. A layout is found by its text (characters and
// attribute runs), container size and padding; past the bounds, the
// layouts asked for least recently go first. Per thread, like Qt's text
// layouts.

#include <memory>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TextLayout.h"

namespace plat {

class SharedTextLayouts {
public:
    // At most this many layouts, holding at most this many characters in all.
    static constexpr size_t kMostLayouts = 256;
    static constexpr size_t kMostCharacters = 128 * 1024;

    // The layout of the text in a container of that size, made now if none is kept.
    static std::shared_ptr<const TextLayout> layout(const AttributedString& text, Size containerSize,
                                                    double lineFragmentPadding = 0);
    // How many layouts are kept now.
    static size_t count();
    // Lets every kept layout go (those still held stay with their holders).
    static void clear();
};

}  // namespace plat
