/*
 * Draws a small rounded button with an arrow and, when messages are waiting, a text with their
 * number to its left. The count drives the rest: setMessagesCount keeps the number and its text,
 * sizeToFit derives the width from them and drawRect paints the same text. A new count asks for a
 * redraw but doesn't resize the view, so sizeToFit has to follow it. A click hides the view, which
 * also clears the count, and then runs the callback.
 */
#include "chat/ui/conversation/OVBottomScrollView.h"

#include <cmath>

#include "chat/ui/messagelist/CountFormat.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/ui/Event.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

namespace {
plat::Font countFont() { return plat::Font::named("HelveticaNeue", 14); }
}  // namespace

void OVBottomScrollView::initialize() { sizeToFit(); }

// Rounded up to whole units. sizeToFit and drawRect both measure here, so the room reserved and
// the room drawn in agree.
double OVBottomScrollView::textWidth(const std::string& text) { return std::ceil(countFont().sizeOfText(text).width); }

void OVBottomScrollView::setMessagesCount(int32_t count) {
    if (count == messagesCount_) return;
    messagesCount_ = count;
    // Zero removes the text altogether, so the button shrinks to the bare arrow instead of showing
    // a 0.
    if (count != 0)
        countText_ = formatCount(LocalizedStringTable::lookup("Messages.scrollToBottomNewMessages"), count);
    else
        countText_.reset();
    setNeedsDisplay(true);
}

// Hiding forgets the count, so the next showing starts as the plain square until a new count is
// set. Showing leaves count and size alone.
void OVBottomScrollView::setHidden(bool hidden) {
    if (hidden) {
        setMessagesCount(0);
        sizeToFit();
    }
    OVView::setHidden(hidden);
}

void OVBottomScrollView::sizeToFit() {
    double width = kSize;
    if (messagesCount_ != 0 && countText_) width += 16 + textWidth(*countText_);
    setFrameSize({width, kSize});
}

void OVBottomScrollView::clickHandler() {
    if (!callback_) return;
    // Hidden before the callback runs, so a callback that shows the button again isn't undone.
    // Without a callback the click is ignored and the button stays.
    setHidden(true);
    callback_();
}

void OVBottomScrollView::mouseDown(const plat::Event&) { pressed_ = true; }

// A click needs both the press and the release inside the view; dragging out before letting go
// cancels it.
void OVBottomScrollView::mouseUp(const plat::Event& e) {
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (!wasPressed) return;
    const plat::Point at = convertPointFromWindow(e.locationInWindow);
    if (bounds().contains(at)) clickHandler();
}

void OVBottomScrollView::drawRect(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    const plat::Rect b = bounds();
    const plat::Rect inset{{1, 1}, {b.width() - 2, b.height() - 2}};
    context->fillRoundedRect(inset, 3, plat::Color::rgb255(253, 253, 253, 0.96));
    context->strokeRoundedRect(inset, 3, plat::Color::rgb255(228, 228, 228));
    // The arrow in the right-hand square.
    const double cx = b.width() - kSize / 2, cy = kSize / 2;
    context->strokeLine({cx - 6, cy + 3}, {cx, cy - 3}, plat::Color::rgb255(29, 128, 204), 2);
    context->strokeLine({cx, cy - 3}, {cx + 6, cy + 3}, plat::Color::rgb255(29, 128, 204), 2);
    if (!countText_) return;
    plat::TextAttributes text;
    text.font = countFont();
    text.color = plat::Color::rgb255(29, 128, 204);
    const double width = textWidth(*countText_);
    // Centres the text in what remains after 28 units for the arrow: in a view 160 wide, a text of
    // 100 starts at (160 - 28 - 100) / 2 = 16.
    context->drawText(*countText_, {{std::round((b.width() - 28 - width) / 2), std::round((b.height() - 17) / 2) + 2}, {width, 17}}, text);
}

}  // namespace lumoro
