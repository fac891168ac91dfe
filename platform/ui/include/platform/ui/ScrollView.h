#pragma once
// A scroll view: a clip view that shows part of a document view, and two
// scrollers. The clip view's bounds origin is the visible origin in the
// document's coordinates; the clip view is flipped when the document is.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/FrameAnimation.h"
#include "platform/ui/View.h"

namespace plat {

enum class ScrollerStyle { Legacy, Overlay };

// A scroller: only its shown state matters to the code above.
class Scroller {
public:
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

private:
    bool hidden_ = true;
};

class ClipView : public View {
public:
    using View::View;
    ~ClipView() override;

    View* documentView() const { return document_.get(); }
    void setDocumentView(const ViewPtr& view);
    bool isFlipped() const override { return document_ && document_->isFlipped(); }

    // The document's frame, and the part of it that shows (in its coordinates).
    Rect documentRect() const;
    Rect documentVisibleRect() const;
    // Makes `p` the visible origin, held within the document.
    void scrollToPoint(Point p);
    Point constrainScrollPoint(Point p) const;
    // Scrolls the least needed to show `rect`; animated, the clip view moves
    // there over a short time of its own and then runs `completion`.
    void scrollRectToVisible(const Rect& rect, bool animated = false, std::function<void()> completion = {});

    // Observers of every change of the visible origin or size.
    using BoundsObserver = std::function<void()>;
    void addBoundsObserver(BoundsObserver observer) { observers_.push_back(std::move(observer)); }
    void setFrame(const Rect& frame) override;

private:
    class ScrollMotion;
    void notify();
    ViewPtr document_;
    std::vector<BoundsObserver> observers_;
    std::unique_ptr<ScrollMotion> motion_;
};

class ScrollView : public View {
public:
    explicit ScrollView(Rect frame = {});

    ClipView* contentView() const { return clip_.get(); }
    View* documentView() const { return clip_->documentView(); }
    void setDocumentView(const ViewPtr& view) { clip_->setDocumentView(view); }
    Rect documentVisibleRect() const { return clip_->documentVisibleRect(); }

    Scroller& verticalScroller() { return vertical_; }
    Scroller& horizontalScroller() { return horizontal_; }
    bool hasVerticalScroller() const { return hasVertical_; }
    void setHasVerticalScroller(bool flag);
    bool hasHorizontalScroller() const { return hasHorizontal_; }
    void setHasHorizontalScroller(bool flag);

    ScrollerStyle scrollerStyle() const { return style_; }
    virtual void setScrollerStyle(ScrollerStyle style) { style_ = style; }

    // Lays the clip view over the bounds and shows the scrollers it has
    // (overlay scrollers take no room).
    virtual void tile();
    void setFrame(const Rect& frame) override;
    // Wheel deltas scroll the document by as many points.
    void scrollWheel(const Event& e) override;

private:
    std::shared_ptr<ClipView> clip_;
    Scroller vertical_;
    Scroller horizontal_;
    bool hasVertical_ = false;
    bool hasHorizontal_ = false;
    ScrollerStyle style_ = ScrollerStyle::Legacy;
};

}  // namespace plat
