/*
 * Paints a time label as a translucent black rounded box, one point inside the bounds, with the
 * text on top; a new string requests a redraw.
 */
#include "chat/ui/messagecells/VideoTimeView.h"

#include "platform/ui/GraphicsContext.h"

namespace lumoro {

void VideoTimeView::setString(plat::AttributedString string) {
    string_ = std::move(string);
    setNeedsDisplay(true);
}

void VideoTimeView::drawRect(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    const plat::Rect box = bounds();
    context->fillRoundedRect({1, 1, box.width() - 2, box.height() - 2}, 5, plat::Color::rgb(0, 0, 0, 0.4));
    context->drawAttributedString(string_, {7, 4, box.width() - 7, box.height() - 4});
}

}  // namespace lumoro
