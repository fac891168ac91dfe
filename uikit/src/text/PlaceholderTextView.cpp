/*
 * Draws an attributed placeholder from a chosen point to the far corner of the bounds. The setters
 * request a redraw because drawRect() reads the stored values only when it runs.
 */
#include "uikit/text/PlaceholderTextView.h"

#include "platform/ui/GraphicsContext.h"

namespace lumoro {

void PlaceholderTextView::setPlaceholderAttributedString(const plat::AttributedString& text) {
    placeholder_ = text;
    setNeedsDisplay(true);
}

void PlaceholderTextView::setPlaceholderPoint(plat::Point point) {
    point_ = point;
    setNeedsDisplay(true);
}

void PlaceholderTextView::drawRect(const plat::Rect&) {
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    // Nothing is drawn until a placeholder has been set.
    if (!context || !placeholder_) return;
    plat::Rect area = bounds();
    context->drawAttributedString(*placeholder_, {point_, {area.size.width - point_.x, area.size.height - point_.y}});
}

}  // namespace lumoro
