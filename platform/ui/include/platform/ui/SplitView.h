#pragma once
// A view that lays its subviews side by side (vertical dividers) or one
// above the other, separated by dividers of `dividerThickness()`. A delegate
// answers the usual questions: which panes take a change of size, where a
// divider may go and where a proposed position settles. Dragging within a
// few points of a divider moves it through the same questions.

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace plat {

class SplitView;

class SplitViewDelegate {
public:
    virtual ~SplitViewDelegate() = default;
    // Whether `subview` takes its share of a change of the split view's size.
    virtual bool splitViewShouldAdjustSizeOfSubview(SplitView&, View&) { return true; }
    virtual bool splitViewShouldHideDividerAtIndex(SplitView&, size_t) { return false; }
    virtual double splitViewConstrainMaxCoordinate(SplitView&, double proposed, size_t) { return proposed; }
    virtual double splitViewConstrainMinCoordinate(SplitView&, double proposed, size_t) { return proposed; }
    virtual double splitViewConstrainSplitPosition(SplitView&, double proposed, size_t) { return proposed; }
    virtual void splitViewWillResizeSubviews(SplitView&) {}
    virtual void splitViewDidResizeSubviews(SplitView&) {}
};

enum class SplitDividerStyle { Thick = 1, Thin = 2, PaneSplitter = 3 };

class SplitView : public View {
public:
    // How near a divider (in points) a press starts moving it.
    static constexpr double kGrabDistance = 3;

    using View::View;

    bool isVertical() const { return vertical_; }
    void setVertical(bool vertical) { vertical_ = vertical; }
    SplitDividerStyle dividerStyle() const { return style_; }
    void setDividerStyle(SplitDividerStyle style) { style_ = style; }
    // Not owned.
    SplitViewDelegate* delegate() const { return delegate_; }
    void setDelegate(SplitViewDelegate* delegate) { delegate_ = delegate; }

    virtual double dividerThickness() const { return style_ == SplitDividerStyle::Thin ? 1 : 9; }
    virtual Color dividerColor() const { return Color::rgb255(220, 220, 220); }
    virtual void drawDividerInRect(const Rect& rect);

    // Lays the subviews out along the split axis: each keeps its length
    // (the last one fills what is left), one after another.
    void adjustSubviews();
    // Moves the divider at `index` to `position` after the delegate's
    // minimum, maximum and settling answers; the panes follow.
    void setPositionOfDivider(double position, size_t index);

    void resizeSubviewsWithOldSize(Size oldSize) override;
    void drawRect(const Rect& dirty) override;
    void mouseDown(const Event& e) override;
    void mouseDragged(const Event& e) override;
    void mouseUp(const Event& e) override;

private:
    double lengthOf(const View& view) const;
    double totalLength() const;
    void placeAlongAxis(const std::vector<double>& lengths);
    std::optional<size_t> dividerNear(Point p) const;

    bool vertical_ = false;
    SplitDividerStyle style_ = SplitDividerStyle::Thick;
    SplitViewDelegate* delegate_ = nullptr;
    std::optional<size_t> dragging_;
};

}  // namespace plat
