#pragma once
// The translucent white band at the foot of the login window.

#include "uikit/views/OVView.h"

namespace lumoro {

class PBXLoginFooterView : public OVView {
public:
    using OVView::OVView;
    // White at 40 % over the dirty rectangle; nothing else.
    void drawRect(const plat::Rect& dirty) override;
};

}  // namespace lumoro
