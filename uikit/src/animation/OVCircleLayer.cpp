#include "uikit/animation/OVCircleLayer.h"

#include <algorithm>

#include "platform/ui/BezierPath.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

bool OVCircleLayer::needsDisplayForKey(const std::string& key) {
    return key == "radius" || key == "lineWidth" || key == "strokeColor" || key == "fillColor" || key == "opacity";
}

void OVCircleLayer::setRadius(float radius) {
    radius_ = radius;
    plat::Rect f = frame();
    setFrame({f.origin, {radius, radius}});
}

void OVCircleLayer::drawContent(plat::GraphicsContext& context) {
    plat::Rect box(0, 0, bounds().width(), bounds().height());
    double corner = lineWidth_ != 0 ? radius_ - 1 : radius_;
    // A corner never exceeds half a side, so on the square frame this is a circle.
    corner = std::clamp(corner, 0.0, std::min(box.width(), box.height()) / 2);
    plat::BezierPath shape = plat::BezierPath::roundedRect(box, corner, corner);
    if (fillColor_) context.fillPath(shape, *fillColor_);
    if (strokeColor_) {
        shape.setLineWidth(lineWidth_ != 0 ? lineWidth_ : kDefaultLineWidth);
        context.strokePath(shape, *strokeColor_);
    }
}

}  // namespace lumoro
