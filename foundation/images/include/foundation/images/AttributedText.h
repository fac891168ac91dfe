#pragma once
// Measuring texts for layout, the whole range of an attributed text, and
// turning the links of a text into clickable, coloured links.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace lumoro {

// The height used when only the width bounds a layout: the largest finite float.
constexpr double kUnboundedTextHeight = 3.4028234663852886e38;

// How the measuring field is set up, so that a label of the same set-up draws
// what was measured: the font of a plain text, the horizontal inset of its
// cell on each side, and the extra inset of a bezeled field on every side.
constexpr double kMeasuringFieldFontSize = 13;
constexpr double kFieldTextInset = 2;
constexpr double kFieldBezelInset = 3;

// The link look detectAndAddLinks sets.
plat::Color linkColor();

// The given width and the height `text` takes laid out in `font` within it,
// no padding, not rounded.
plat::Size sizeWithWidth(const std::string& text, float width, const plat::Font& font);

// What a borderless, non-editable field needs for the text within `width`,
// both sides rounded up to whole points.
plat::Size sizeForTextFieldForWidth(const std::string& text, int32_t width);
plat::Size sizeForTextFieldForWidth(const plat::AttributedString& text, int32_t width);

// What a bezeled field needs for the text on one line, rounded up.
plat::Size sizeTextField(const plat::AttributedString& text);

plat::TextRange range(const plat::AttributedString& text);

// A text of `text` in "Helvetica Neue" 13 with the pointing-hand cursor and,
// when `url` is given, the link.
plat::AttributedString hyperlinkFromString(const std::string& text, const std::optional<std::string>& url);

// Colours the links of the text, sets the pointing-hand cursor and the link
// (the link text as written) over each; the rest keeps its attributes. A
// link whose text is not a valid URL is left alone.
void detectAndAddLinks(plat::AttributedString& text);

}  // namespace lumoro
