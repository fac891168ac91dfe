#pragma once
// The left pane's view: its own drawing plus a separator 2 points wide in
// light grey along its right edge.

#include "uikit/views/OVView.h"

namespace lumoro {

class LeftView : public OVView {
public:
    static constexpr double kSeparatorWidth = 2;
    using OVView::OVView;
    void drawRect(const plat::Rect& dirty) override;
};

}  // namespace lumoro
