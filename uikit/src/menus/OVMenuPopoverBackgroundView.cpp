/*
 * Supplies the popover's geometry and background fill. The size function adds an inset and an
 * arrow band around the content, and the content frame function takes the same amounts off again,
 * so the two must change together. The outline is built from that content frame, and drawRect
 * paints the plain background under it.
 */
#include "uikit/menus/OVMenuPopoverBackgroundView.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

using plat::Point;
using plat::Rect;
using plat::RectEdge;
using plat::Size;

namespace {

bool horizontal(RectEdge edge) { return edge == RectEdge::MinX || edge == RectEdge::MaxX; }

// A quarter circle of `radius` around `centre` from angle `from` to `to`
// (radians, y up), as one cubic curve.
void addQuarterArc(plat::BezierPath& path, Point centre, double radius, double from, double to) {
    // The usual control-point distance for a cubic curve that approximates a quarter circle; it
    // does not suit other angles.
    constexpr double kappa = 0.5522847498;
    const Point start{centre.x + radius * std::cos(from), centre.y + radius * std::sin(from)};
    const Point end{centre.x + radius * std::cos(to), centre.y + radius * std::sin(to)};
    // Going from pi to pi / 2 the angle falls, so direction is -1: the arc starts at the leftmost
    // point and its first control point lies kappa * radius above it.
    const double direction = to > from ? 1 : -1;
    // Tangents at the ends, along the direction of travel.
    const Point c1{start.x - direction * kappa * radius * std::sin(from),
                   start.y + direction * kappa * radius * std::cos(from)};
    const Point c2{end.x + direction * kappa * radius * std::sin(to),
                   end.y - direction * kappa * radius * std::cos(to)};
    // This line also draws the straight side from the end of the previous arc.
    path.lineTo(start);
    path.curveTo(end, c1, c2);
}

}  // namespace

OVMenuPopoverBackgroundView::OVMenuPopoverBackgroundView(Rect frame, RectEdge popoverEdge, Rect originScreenRect)
    : plat::View(frame), popoverEdge_(popoverEdge), screenOriginRect_(originScreenRect) {}

Size OVMenuPopoverBackgroundView::sizeForBackgroundViewWithContentSize(Size contentSize, RectEdge edge) {
    Size size = contentSize;
    // A popover to the left or right has its band beside the content, the others above or below
    // it.
    if (horizontal(edge)) size.width += kArrowBand;
    else size.height += kArrowBand;
    size.width += 2 * kInset;
    size.height += 2 * kInset;
    return size;
}

Rect OVMenuPopoverBackgroundView::contentViewFrameForBackgroundFrame(Rect backgroundFrame, RectEdge edge) {
    Rect frame = backgroundFrame.insetBy(kInset, kInset);
    switch (edge) {
        case RectEdge::MinX: frame.size.width -= kArrowBand; break;
        case RectEdge::MinY: frame.size.height -= kArrowBand; break;
        // Here the popover lies beyond the anchor's maximum side, so the band is at its own
        // minimum side and the content must shift past it. For MinX and MinY the band is at the
        // far end and the origin stays.
        case RectEdge::MaxX:
            frame.size.width -= kArrowBand;
            frame.origin.x += kArrowBand;
            break;
        case RectEdge::MaxY:
            frame.size.height -= kArrowBand;
            frame.origin.y += kArrowBand;
            break;
        // An unknown edge is logged and gives the inset frame with no band taken off.
        default: LUM_LOG_ERROR("Failed to pass in a valid CGRectEdge"); break;
    }
    return frame;
}

std::shared_ptr<OVMenuPopoverBackgroundView> OVMenuPopoverBackgroundView::backgroundViewForContentSize(
    Size contentSize, RectEdge edge, Rect originScreenRect) {
    return classOf<OVMenuPopoverBackgroundView>().backgroundViewForContentSize(contentSize, edge, originScreenRect);
}

// The arrow sits on the side facing the anchor, opposite to where the popover lies. MaxY and
// unknown edges share the default.
RectEdge OVMenuPopoverBackgroundView::arrowEdgeForPopoverEdge(RectEdge edge) {
    switch (edge) {
        case RectEdge::MinX: return RectEdge::MaxX;
        case RectEdge::MinY: return RectEdge::MaxY;
        case RectEdge::MaxX: return RectEdge::MinX;
        default: return RectEdge::MinY;
    }
}

plat::BezierPath OVMenuPopoverBackgroundView::newPopoverPathForEdge(RectEdge, Rect frame) const {
    // Uses the edge the view was created with, not the argument. The arrow band is outside this
    // box, so the path is a plain rounded rectangle.
    const Rect box = contentViewFrameForBackgroundFrame(frame, popoverEdge_);
    // Integral: out to whole points on every side.
    const double x = std::floor(box.minX()), y = std::floor(box.minY());
    const double w = std::ceil(box.maxX()) - x, h = std::ceil(box.maxY()) - y;
    const double r = kCornerRadius;
    plat::BezierPath path;
    // Starts on the left side and runs clockwise with y up: top left, top right, bottom right,
    // bottom left. The last arc ends where the path began.
    path.moveTo({x, std::floor(y + r)});
    addQuarterArc(path, {std::floor(x + r), std::floor(y + h - r)}, r, M_PI, M_PI / 2);
    addQuarterArc(path, {std::floor(x + w - r), std::floor(y + h - r)}, r, M_PI / 2, 0);
    addQuarterArc(path, {std::floor(x + w - r), std::floor(y + r)}, r, 0, -M_PI / 2);
    addQuarterArc(path, {std::floor(x + r), std::floor(y + r)}, r, -M_PI / 2, -M_PI);
    path.close();
    return path;
}

// Fills square corners too; the clipping view added in buildWindows clears what lies outside the
// outline.
void OVMenuPopoverBackgroundView::drawRect(const Rect& dirty) {
    if (auto* context = plat::GraphicsContext::current()) context->fillRect(dirty, fillColor_);
}

}  // namespace lumoro
