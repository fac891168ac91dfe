#include "uikit/menus/OVMenuPopoverClippingView.h"

#include "platform/ui/Application.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

double OVMenuPopoverClippingView::outlineWidth() { return plat::mainScreenBackingScale() == 2 ? 1.0 : 0.0; }

void OVMenuPopoverClippingView::setClippingPath(std::optional<plat::BezierPath> path) {
    clippingPath_ = std::move(path);
    setNeedsDisplay(true);
}

void OVMenuPopoverClippingView::drawRect(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    if (!clippingPath_ || !context) return;
    // The bounds and the outline together, filled even-odd: only what lies
    // outside the outline is cleared.
    plat::BezierPath outside = plat::BezierPath::rect(bounds());
    for (const auto& element : clippingPath_->elements()) {
        switch (element.type) {
            case plat::BezierPath::ElementType::MoveTo: outside.moveTo(element.points[0]); break;
            case plat::BezierPath::ElementType::LineTo: outside.lineTo(element.points[0]); break;
            case plat::BezierPath::ElementType::CurveTo:
                outside.curveTo(element.points[2], element.points[0], element.points[1]);
                break;
            case plat::BezierPath::ElementType::Close: outside.close(); break;
        }
    }
    context->saveState();
    context->setCompositeOp(plat::CompositeOp::Copy);
    context->fillPath(outside, plat::Color::clear());
    context->restoreState();
    plat::BezierPath outline = *clippingPath_;
    outline.setLineWidth(outlineWidth());
    context->strokePath(outline, outlineColor());
}

}  // namespace lumoro
