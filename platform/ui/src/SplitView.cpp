/*
 * Lays its subviews out in a row or a stack with dividers between them and lets the mouse drag
 * those dividers. Adjusting, resizing and moving a divider each work out one length per pane and
 * hand the list to placeAlongAxis, which sets the frames, between the delegate's will and did
 * calls. A drag lives in dragging_: mouseDown picks the divider, mouseDragged turns the pointer
 * into a position and mouseUp clears it.
 */
#include "platform/ui/SplitView.h"

#include <algorithm>

#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"

namespace plat {

double SplitView::lengthOf(const View& view) const {
    return vertical_ ? view.frame().width() : view.frame().height();
}

double SplitView::totalLength() const { return vertical_ ? bounds().width() : bounds().height(); }

// Needs one length for each subview, in subview order. A negative length, which the callers can
// produce when space runs short, is laid out as zero.
void SplitView::placeAlongAxis(const std::vector<double>& lengths) {
    const auto& panes = subviews();
    double at = 0;
    const Rect box = bounds();
    for (size_t i = 0; i < panes.size(); ++i) {
        const double length = std::max(0.0, lengths[i]);
        if (vertical_) {
            panes[i]->setFrame({at, 0, length, box.height()});
        } else {
            // Not flipped: the first pane is the top one.
            panes[i]->setFrame({0, box.height() - at - length, box.width(), length});
        }
        at += length + dividerThickness();
    }
    setNeedsDisplay(true);
}

// Each pane but the last keeps its length, and the last takes what remains after the dividers.
void SplitView::adjustSubviews() {
    const auto& panes = subviews();
    if (panes.empty()) return;
    if (delegate_) delegate_->splitViewWillResizeSubviews(*this);
    std::vector<double> lengths;
    double used = 0;
    for (size_t i = 0; i + 1 < panes.size(); ++i) {
        lengths.push_back(lengthOf(*panes[i]));
        used += lengths.back() + dividerThickness();
    }
    lengths.push_back(totalLength() - used);
    placeAlongAxis(lengths);
    if (delegate_) delegate_->splitViewDidResizeSubviews(*this);
}

// Spreads the change in size over the panes in proportion to their lengths. Panes of 100 and 300
// with a divider of 10, resized to 510, have 100 to share and become 125 and 375.
void SplitView::resizeSubviewsWithOldSize(Size) {
    const auto& panes = subviews();
    if (panes.empty()) return;
    if (delegate_) delegate_->splitViewWillResizeSubviews(*this);
    // The panes as they lie now against the size now: a delegate's answer may
    // itself have resized the split view meanwhile.
    std::vector<double> lengths;
    std::vector<size_t> taking;
    double laid = dividerThickness() * double(panes.size() - 1);
    for (size_t i = 0; i < panes.size(); ++i) {
        lengths.push_back(lengthOf(*panes[i]));
        laid += lengths.back();
        if (!delegate_ || delegate_->splitViewShouldAdjustSizeOfSubview(*this, *panes[i])) taking.push_back(i);
    }
    const double change = totalLength() - laid;
    // Some pane has to absorb the change, so the last one does when the delegate exempts them all.
    if (taking.empty()) taking.push_back(panes.size() - 1);
    double takingLength = 0;
    for (size_t i : taking) takingLength += lengths[i];
    for (size_t i : taking) {
        // Panes that all have zero length offer no proportion to go by, so they share equally,
        // which also avoids dividing by zero.
        const double share = takingLength > 0 ? lengths[i] / takingLength : 1.0 / double(taking.size());
        lengths[i] += change * share;
    }
    placeAlongAxis(lengths);
    if (delegate_) delegate_->splitViewDidResizeSubviews(*this);
}

// The position counts from the start of the first pane, which is the top in a stack. Only the two
// panes beside the divider change: with panes of 100, 200 and 300, dividers of 10 and position 250
// for index 1, start is 110 and the last two become 140 and 360.
void SplitView::setPositionOfDivider(double position, size_t index) {
    const auto& panes = subviews();
    if (index + 1 >= panes.size()) return;
    double low = 0, high = totalLength();
    if (delegate_) {
        position = delegate_->splitViewConstrainSplitPosition(*this, position, index);
        low = delegate_->splitViewConstrainMinCoordinate(*this, low, index);
        high = delegate_->splitViewConstrainMaxCoordinate(*this, high, index);
    }
    // std::clamp needs ordered bounds, so if the delegate's minimum exceeds its maximum, the
    // minimum wins.
    position = std::clamp(position, low, std::max(low, high));
    if (delegate_) delegate_->splitViewWillResizeSubviews(*this);
    std::vector<double> lengths;
    double start = 0;
    for (size_t i = 0; i < panes.size(); ++i) lengths.push_back(lengthOf(*panes[i]));
    for (size_t i = 0; i < index; ++i) start += lengths[i] + dividerThickness();
    const double pair = lengths[index] + lengths[index + 1];
    // Limiting the length to the pair's sum keeps a divider from pushing past its neighbours.
    lengths[index] = std::clamp(position - start, 0.0, pair);
    lengths[index + 1] = pair - lengths[index];
    placeAlongAxis(lengths);
    if (delegate_) delegate_->splitViewDidResizeSubviews(*this);
}

void SplitView::drawDividerInRect(const Rect& rect) {
    if (auto* context = GraphicsContext::current()) context->fillRect(rect, dividerColor());
}

void SplitView::drawRect(const Rect&) {
    const double thickness = dividerThickness();
    if (thickness <= 0) return;
    const auto& panes = subviews();
    for (size_t i = 0; i + 1 < panes.size(); ++i) {
        if (delegate_ && delegate_->splitViewShouldHideDividerAtIndex(*this, i)) continue;
        const Rect f = panes[i]->frame();
        drawDividerInRect(vertical_ ? Rect{f.maxX(), 0, thickness, bounds().height()}
                                    : Rect{0, f.minY() - thickness, bounds().width(), thickness});
    }
}

std::optional<size_t> SplitView::dividerNear(Point p) const {
    const auto& panes = subviews();
    for (size_t i = 0; i + 1 < panes.size(); ++i) {
        const Rect f = panes[i]->frame();
        // In a stack the divider lies under its pane, so frames have their lower edge, minY, next
        // to it.
        const double edge = vertical_ ? f.maxX() : f.minY();
        const double at = vertical_ ? p.x : p.y;
        if (at >= edge - kGrabDistance && at <= edge + dividerThickness() + kGrabDistance) return i;
    }
    return std::nullopt;
}

void SplitView::mouseDown(const Event& e) {
    dragging_ = dividerNear(convertPointFromWindow(e.locationInWindow));
    if (!dragging_) View::mouseDown(e);
}

void SplitView::mouseDragged(const Event& e) {
    if (!dragging_) return View::mouseDragged(e);
    const Point p = convertPointFromWindow(e.locationInWindow);
    // Positions count from the top while y grows upward, so a stack needs the coordinate turned
    // round.
    setPositionOfDivider(vertical_ ? p.x : totalLength() - p.y, *dragging_);
}

void SplitView::mouseUp(const Event& e) {
    if (!dragging_) return View::mouseUp(e);
    dragging_.reset();
}

}  // namespace plat
