#pragma once
// The ring that shows which part of a window holds the keyboard: 2 points
// of the selection blue along the inside of a view's edges, laid over the
// view as its topmost subview (so it follows its size), taking no clicks.

#include "platform/ui/Color.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class FocusRingView : public OVView {
public:
    static constexpr double kWidth = 2;
    static constexpr plat::Color kColor{29.0 / 255, 128.0 / 255, 204.0 / 255, 1};

    using OVView::OVView;
    // Lays the ring over `target`, or takes it off the screen (none).
    void surround(plat::View* target);
    plat::View* target() const { return superview(); }

    plat::View* hitTest(plat::Point) override { return nullptr; }
    void drawRect(const plat::Rect& dirty) override;
};

}  // namespace lumoro
