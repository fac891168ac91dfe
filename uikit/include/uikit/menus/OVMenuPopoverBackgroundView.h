#pragma once
// The content view of the menu popover's window: the geometry of the box
// (its size for a content size and an edge, the content's frame inside it,
// its outline) and a nearly opaque white fill. The 12-point band on the
// side facing the positioning rectangle stays clear, so the box floats
// beside what opened it.
#include <functional>
#include <memory>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Popover.h"
#include "platform/ui/View.h"

namespace lumoro {

class OVMenuPopoverBackgroundView;

// What the popover asks of a background view class: the two geometry
// operations and a maker. OVMenuPopoverBackgroundView::classOf<T>() gives one.
struct OVMenuPopoverBackgroundViewClass {
    std::function<plat::Size(plat::Size contentSize, plat::RectEdge edge)> sizeForBackgroundViewWithContentSize;
    std::function<plat::Rect(plat::Rect backgroundFrame, plat::RectEdge edge)> contentViewFrameForBackgroundFrame;
    std::function<std::shared_ptr<OVMenuPopoverBackgroundView>(plat::Size contentSize, plat::RectEdge edge,
                                                               plat::Rect originScreenRect)>
        backgroundViewForContentSize;
};

class OVMenuPopoverBackgroundView : public plat::View {
public:
    static constexpr double kArrowBand = 12;
    static constexpr double kInset = 1;
    static constexpr double kCornerRadius = 6;
    static plat::Color defaultFillColor() { return plat::Color::rgb(1, 1, 1, 0.99); }

    OVMenuPopoverBackgroundView(plat::Rect frame, plat::RectEdge popoverEdge, plat::Rect originScreenRect);

    static plat::Size sizeForBackgroundViewWithContentSize(plat::Size contentSize, plat::RectEdge edge);
    // Edges outside 0..3 are a caller's error: logged, and the inset frame returned.
    static plat::Rect contentViewFrameForBackgroundFrame(plat::Rect backgroundFrame, plat::RectEdge edge);
    static std::shared_ptr<OVMenuPopoverBackgroundView> backgroundViewForContentSize(plat::Size contentSize,
                                                                                     plat::RectEdge edge,
                                                                                     plat::Rect originScreenRect);
    // The box edge that faces the positioning rectangle.
    static plat::RectEdge arrowEdgeForPopoverEdge(plat::RectEdge edge);

    template <typename T = OVMenuPopoverBackgroundView>
    static OVMenuPopoverBackgroundViewClass classOf() {
        auto make = [](plat::Size size, plat::RectEdge edge,
                       plat::Rect origin) -> std::shared_ptr<OVMenuPopoverBackgroundView> {
            const plat::Rect frame({0, 0}, T::sizeForBackgroundViewWithContentSize(size, edge));
            return std::make_shared<T>(frame, edge, origin);
        };
        return {&T::sizeForBackgroundViewWithContentSize, &T::contentViewFrameForBackgroundFrame, make};
    }

    // The box's outline: a rounded rectangle around the content frame of
    // `frame`. The shape follows this view's own edge; `edge` is not used.
    plat::BezierPath newPopoverPathForEdge(plat::RectEdge edge, plat::Rect frame) const;

    plat::RectEdge popoverEdge() const { return popoverEdge_; }
    plat::Rect screenOriginRect() const { return screenOriginRect_; }
    plat::Color fillColor() const { return fillColor_; }
    void setFillColor(plat::Color color) { fillColor_ = color; }
    bool isOpaque() const { return false; }

    void drawRect(const plat::Rect& dirty) override;

private:
    plat::RectEdge popoverEdge_;
    plat::Rect screenOriginRect_;
    plat::Color fillColor_ = defaultFillColor();
};

}  // namespace lumoro
