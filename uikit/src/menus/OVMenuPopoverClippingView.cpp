/*
 * Lies over a popover's content, erases everything outside a given outline and strokes its border.
 * With no path set it draws nothing.
 */
#include "uikit/menus/OVMenuPopoverClippingView.h"

#include "platform/ui/Application.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

// The border has a width only at a backing scale of exactly 2.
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
    outside.appendPath(*clippingPath_);
    context->saveState();
    // Copy replaces the pixels; with normal blending a clear colour would leave them unchanged.
    context->setCompositeOp(plat::CompositeOp::Copy);
    context->fillPath(outside, plat::Color::clear());
    context->restoreState();
    // Works on a copy, so the stored path keeps its own line width.
    plat::BezierPath outline = *clippingPath_;
    outline.setLineWidth(outlineWidth());
    context->strokePath(outline, outlineColor());
}

}  // namespace lumoro
