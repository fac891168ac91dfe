#pragma once
// The notifications row of the information panels: the label
// "notifications" ending at x 130 and a 36 by 20 switch at (150, 17), over
// a #E6E6E6 bottom line unless `noBorder`. Its user sets the switch's
// change handler.

#include <memory>

#include "uikit/views/OVView.h"

namespace plat {
class Switch;
}

namespace lumoro {

class ChatInfoNotificationView : public OVView {
public:
    using OVView::OVView;
    void initialize() override;
    void drawRect(const plat::Rect& dirty) override;
    const std::shared_ptr<plat::Switch>& switchControl() const { return switch_; }
    bool noBorder() const { return noBorder_; }
    void setNoBorder(bool flag) { noBorder_ = flag; }

private:
    std::shared_ptr<plat::Switch> switch_;
    bool noBorder_ = false;
};

}  // namespace lumoro
