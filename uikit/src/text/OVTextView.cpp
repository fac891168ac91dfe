/*
 * Adapts a rich text view in two ways. In single-line mode it swallows the newline commands before
 * they reach the base class, and over an empty text it paints an optional placeholder.
 */
#include "uikit/text/OVTextView.h"

#include "platform/ui/GraphicsContext.h"

namespace lumoro {

void OVTextView::insertNewline() {
    if (!singleLineMode_) plat::RichTextView::insertNewline();
}

bool OVTextView::doCommand(const std::string& selector) {
    // Every newline command is ignored on a single line, not only Return's.
    if (singleLineMode_ && (selector == "insertNewlineIgnoringFieldEditor:" || selector == "insertLineBreak:" ||
                            selector == "insertParagraphSeparator:"))
        return true;
    return plat::RichTextView::doCommand(selector);
}

void OVTextView::drawRect(const plat::Rect& dirty) {
    plat::RichTextView::drawRect(dirty);
    // An empty text is the only state that shows the placeholder, so it goes with the first
    // character typed.
    if (length() != 0 || !placeholderStr_) return;
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (!context) return;
    plat::TextStyle style;
    style.font = font();
    style.foregroundColor = placeholderColor_.value_or(textColor());
    plat::AttributedString text(*placeholderStr_, style);
    plat::Size size = bounds().size;
    // The rectangle shrinks by the offset to end at the bounds' far corner: bounds of 200 by 50
    // with the point (5, 3) leave 195 by 47.
    context->drawAttributedString(text, plat::Rect(placeholderPoint_.x, placeholderPoint_.y,
                                                   size.width - placeholderPoint_.x, size.height - placeholderPoint_.y));
}

}  // namespace lumoro
