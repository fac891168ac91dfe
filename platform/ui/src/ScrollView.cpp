/*
 * Scrolls a document view by moving the clip view's bounds origin while the document's frame stays
 * put. Wheel events, scrolls to a rectangle and the steps of an animated scroll all end in
 * scrollToPoint, which clamps the point, moves the bounds and then tells the observers. The scroll
 * view keeps its clip view at its own full size through tile.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>

namespace plat {

// The clip view's own animated scroll: linear, a quarter of a second.
class ClipView::ScrollMotion : public FrameAnimation {
public:
    ScrollMotion(ClipView& clip, Point from, Point to, std::function<void()> completion)
        : clip_(clip), from_(from), to_(to), completion_(std::move(completion)) {
        setDuration(0.25);
    }
    void setCurrentProgress(float p) override {
        clip_.scrollToPoint({from_.x + (to_.x - from_.x) * p, from_.y + (to_.y - from_.y) * p});
    }
    void animationDidEnd() override {
        // Moved out first: the handler may start another animated scroll, which replaces motion_
        // and destroys this object while the handler is still running.
        auto completion = std::move(completion_);
        if (completion) completion();
    }

private:
    ClipView& clip_;
    Point from_, to_;
    std::function<void()> completion_;
};

ClipView::~ClipView() = default;

void ClipView::setDocumentView(const ViewPtr& view) {
    if (document_) document_->removeFromSuperview();
    document_ = view;
    if (view) {
        addSubview(view);
        flippednessChanged();
    }
    notify();
}

Rect ClipView::documentRect() const { return document_ ? document_->frame() : Rect{}; }

// The clip view's bounds measured from the document's origin; not cut to the document, so it can
// be larger than a small one.
Rect ClipView::documentVisibleRect() const {
    if (!document_) return {};
    Rect b = bounds();
    Rect d = document_->frame();
    return {{b.minX() - d.minX(), b.minY() - d.minY()}, b.size};
}

// A document 1000 high in a clip view 300 high scrolls from 0 to 700. One smaller than the clip
// view stays at its minimum edge, and the max also keeps clamp's lower bound from exceeding its
// upper one.
Point ClipView::constrainScrollPoint(Point p) const {
    Rect d = documentRect();
    double maxX = std::max(d.minX(), d.minX() + d.width() - bounds().width());
    double maxY = std::max(d.minY(), d.minY() + d.height() - bounds().height());
    return {std::clamp(p.x, d.minX(), maxX), std::clamp(p.y, d.minY(), maxY)};
}

void ClipView::scrollToPoint(Point p) {
    Point target = constrainScrollPoint(p);
    if (target == bounds().origin) return;
    setBoundsOrigin(target);
    notify();
}

void ClipView::scrollRectToVisible(const Rect& rect, bool animated, std::function<void()> completion) {
    Rect visible = bounds();
    Point origin = visible.origin;
    // Moves as little as possible: with 100 to 300 visible, a span from 280 to 330 gives 130. A
    // span too long to fit, such as 150 to 450, gives its start, 150, and not 250.
    auto fit = [](double start, double length, double visStart, double visLength) {
        if (start < visStart) return start;
        if (start + length > visStart + visLength) return std::min(start, start + length - visLength);
        return visStart;
    };
    origin.x = fit(rect.minX(), rect.width(), visible.minX(), visible.width());
    origin.y = fit(rect.minY(), rect.height(), visible.minY(), visible.height());
    origin = constrainScrollPoint(origin);
    if (!animated) {
        scrollToPoint(origin);
        if (completion) completion();
        return;
    }
    motion_ = std::make_unique<ScrollMotion>(*this, visible.origin, origin, std::move(completion));
    motion_->startAnimation();
}

void ClipView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    notify();
}

void ClipView::notify() {
    // Iterates over a copy, so an observer that adds or removes observers does not disturb the
    // loop.
    auto observers = observers_;
    for (auto& observer : observers) observer();
}

ScrollView::ScrollView(Rect frame) : View(frame), clip_(std::make_shared<ClipView>(Rect{{0, 0}, frame.size})) {
    addSubview(clip_);
}

void ScrollView::setHasVerticalScroller(bool flag) {
    hasVertical_ = flag;
    tile();
}

void ScrollView::setHasHorizontalScroller(bool flag) {
    hasHorizontal_ = flag;
    tile();
}

void ScrollView::tile() {
    clip_->setFrame({{0, 0}, frame().size});
    vertical_.setHidden(!hasVertical_);
    horizontal_.setHidden(!hasHorizontal_);
}

void ScrollView::setFrame(const Rect& frame) {
    // Compared before the base call, after which frame() would already give the new size. A mere
    // move needs no new tiling.
    bool resized = frame.size != this->frame().size;
    View::setFrame(frame);
    if (resized) tile();
}

void ScrollView::scrollWheel(const Event& e) {
    Point origin = clip_->bounds().origin;
    // The vertical delta changes sign in a flipped clip view, where y grows downwards.
    double dy = clip_->isFlipped() ? -e.scrollDeltaY : e.scrollDeltaY;
    clip_->scrollToPoint({origin.x - e.scrollDeltaX, origin.y + dy});
}

}  // namespace plat
