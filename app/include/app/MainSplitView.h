#pragma once
// The main window's split view: the panes touch (no divider thickness), so
// no divider is drawn.

#include "platform/ui/SplitView.h"

namespace lumoro {

class MainSplitView : public plat::SplitView {
public:
    using plat::SplitView::SplitView;
    double dividerThickness() const override { return 0; }
    plat::Color dividerColor() const override { return plat::Color::rgb255(255, 0, 0); }
    void drawDividerInRect(const plat::Rect& rect) override { plat::SplitView::drawDividerInRect(rect); }
};

}  // namespace lumoro
