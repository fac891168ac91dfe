/*
 * Draws the unread count as a green capsule whose width follows its text. Setting a count measures
 * the text, resizes the frame and asks for a repaint, and drawRect then relies on that stored
 * size.
 */
#include "chat/ui/dialogs/DialogShortUnreadCount.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/GraphicsContext.h"

namespace lumoro {

namespace {
const plat::Font& badgeFont() {
    static const plat::Font font = plat::Font::named("HelveticaNeue-Bold", 11);
    return font;
}
}  // namespace

plat::Rect DialogShortUnreadCount::frameForTextWidth(double width) {
    // The right edge stays put and the badge grows leftwards. Text 5 wide would give 19 and is
    // raised to 22; text 20 wide gives 34.
    const double w = std::max(14 + width, 22.0);
    return {kRightEdge - w, 6, w, 22};
}

void DialogShortUnreadCount::setUnreadCount(std::optional<std::string> text) {
    unreadCount_ = std::move(text);
    // No text measures as zero, so the frame falls back to the 22-point minimum while drawRect
    // paints no capsule.
    const plat::Size size = unreadCount_ ? badgeFont().sizeOfText(*unreadCount_) : plat::Size{};
    undreadSize_ = {std::ceil(size.width), std::ceil(size.height)};
    draw();
}

void DialogShortUnreadCount::draw() {
    setFrame(frameForTextWidth(undreadSize_.width));
    setNeedsDisplay(true);
}

void DialogShortUnreadCount::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    auto* context = plat::GraphicsContext::current();
    if (!context || !unreadCount_ || unreadCount_->empty()) return;
    const double w = bounds().width();
    const plat::Rect capsule{1, 1, w - 2, 20};
    context->strokeRoundedRect(capsule, 10, plat::Color::rgb(1, 1, 1), 2);
    context->fillRoundedRect(capsule, 10, plat::Color::rgb255(0x6A, 0xC0, 0x65));
    plat::TextAttributes text;
    text.font = badgeFont();
    text.color = plat::Color::rgb(0.98, 0.98, 0.98);
    context->drawText(*unreadCount_, {8, 4, undreadSize_.width + 2, 16}, text);
}

}  // namespace lumoro
