/*
 * Measures attributed text for labels and text fields, and marks links inside it. The size
 * functions all go through one layout helper, then add the field's insets and, where the field has
 * one, its bezel; the field sizes are rounded up to whole points last, so a fraction never clips a
 * glyph. Link marking works in place on the caller's text, using the ranges LinkFinder reports.
 */
#include "foundation/images/AttributedText.h"

#include <cmath>

#include "foundation/images/LinkFinder.h"
#include "platform/ui/TextLayout.h"

namespace lumoro {
namespace {

plat::Size roundedUp(plat::Size size) { return {std::ceil(size.width), std::ceil(size.height)}; }

// The used rectangle's size of `text` laid out in lines of at most `width`
// points (no wrapping when `width` is not positive); an empty text is one
// line of its font high.
plat::Size usedTextSize(const plat::AttributedString& text, double width) {
    // A width of zero or less becomes 10,000,000 points, so that only line breaks in the text
    // itself end a line.
    plat::TextLayout layout(text, {width > 0 ? width : 1e7, 0});
    plat::Size used = layout.usedSize();
    if (used.height == 0) {
        const plat::Font fallback = plat::Font::systemFont(12);
        // The height comes from the first run's font, or from the 12-point system font when there
        // is no run or the run names no font.
        const auto& runs = text.runs();
        used.height = (runs.empty() ? fallback : runs.front().style.font.value_or(fallback)).lineHeight();
    }
    return used;
}

// The cell of a borderless field: the text inset on the left and right.
plat::Size fieldCellSize(const plat::AttributedString& text, double width) {
    // A field no wider than its two insets would leave zero or negative room, which usedTextSize
    // takes as "do not wrap"; one point keeps the text wrapping.
    double textWidth = width > 2 * kFieldTextInset ? width - 2 * kFieldTextInset : 1;
    plat::Size used = usedTextSize(text, textWidth);
    return {used.width + 2 * kFieldTextInset, used.height};
}

}  // namespace

plat::Color linkColor() { return plat::Color::rgb(29.0 / 255, 128.0 / 255, 0.8, 1); }

plat::Size sizeWithWidth(const std::string& text, float width, const plat::Font& font) {
    plat::TextStyle style;
    style.font = font;
    plat::Size used = usedTextSize(plat::AttributedString(text, style), width);
    // The width comes back as given, even when the longest line is shorter; only the height is
    // measured.
    return {double(width), used.height};
}

plat::Size sizeForTextFieldForWidth(const std::string& text, int32_t width) {
    plat::TextStyle style;
    style.font = plat::Font::systemFont(kMeasuringFieldFontSize);
    return sizeForTextFieldForWidth(plat::AttributedString(text, style), width);
}

plat::Size sizeForTextFieldForWidth(const plat::AttributedString& text, int32_t width) {
    return roundedUp(fieldCellSize(text, width));
}

plat::Size sizeTextField(const plat::AttributedString& text) {
    plat::Size used = usedTextSize(text, 0);
    return roundedUp({used.width + 2 * (kFieldTextInset + kFieldBezelInset), used.height + 2 * kFieldBezelInset});
}

plat::TextRange range(const plat::AttributedString& text) { return {0, text.length()}; }

plat::AttributedString hyperlinkFromString(const std::string& text, const std::optional<std::string>& url) {
    plat::AttributedString result(text);
    result.beginEditing();
    plat::TextRange whole = range(result);
    // Without a URL the text still gets the font and the pointing hand, but no link attribute.
    if (url && !url->empty()) result.setLink(*url, whole);
    result.setFont(plat::Font::named("Helvetica Neue", 13), whole);
    result.setCursor(plat::Cursor::pointingHand(), whole);
    result.endEditing();
    return result;
}

void detectAndAddLinks(plat::AttributedString& text) {
    // Both calls read the text before any edit. The loop below changes attributes only, never
    // characters, so the ranges stay correct throughout.
    const auto matches = locationsOfLinks(text.text());
    const auto links = arrayOfLinks(text.text(), matches);
    text.beginEditing();
    for (std::size_t i = 0; i < links.size() && i < matches.size(); ++i) {
        const plat::TextRange& where = matches[i].range;
        if (where.location == plat::TextRange::kNotFound || !isValidUrlText(links[i])) continue;
        text.setLink(links[i], where);
        text.setForegroundColor(linkColor(), where);
        text.setCursor(plat::Cursor::pointingHand(), where);
    }
    text.endEditing();
}

}  // namespace lumoro
