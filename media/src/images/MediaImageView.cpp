/*
 * Draws the view's picture in proportion and centred, scaled to the height or the width of the
 * bounds, with the overhang clipped away.
 */
#include "media/images/MediaImageView.h"

#include <cmath>

#include "platform/ui/GraphicsContext.h"

namespace lumoro {

// A picture wider than tall takes the full height, others the full width: 400 x 200 in 100 x 100
// is drawn 200 x 100 at x = -50. Sides of zero or less return early, before they could be divided
// by.
plat::Rect MediaImageView::destinationRect(plat::Size imageSize, plat::Size boundsSize) {
    const double w = imageSize.width, h = imageSize.height, W = boundsSize.width, H = boundsSize.height;
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return {};
    if (w > h) {
        const double drawn = std::round(w / (h / H));
        return {-std::round((drawn - W) / 2), 0, drawn, H};
    }
    const double drawn = std::round(h / (w / W));
    return {0, -std::round((drawn - H) / 2), W, drawn};
}

void MediaImageView::drawRect(const plat::Rect&) {
    const plat::ImagePtr& picture = image();
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (!picture || !context) return;
    const plat::Rect dest = destinationRect(picture->size(), bounds().size);
    if (dest.isEmpty()) return;
    context->saveState();
    context->clipToRect(bounds());
    picture->drawInRect(*context, dest, {}, plat::CompositeOp::SourceOver, 1.0);
    context->restoreState();
}

}  // namespace lumoro
