#pragma once
// A picker of the conference video layout: eight actions, each setting one
// of the video engine's layout styles through the telephony service (the
// engine applies styles other than 0 only for the meeting's host). It makes
// no buttons of its own; whoever builds it places them.

#include <memory>

#include "conference/links/ConferenceTelephony.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class changeLayoutView : public OVView {
public:
    explicit changeLayoutView(plat::Rect frame, std::shared_ptr<ConferenceTelephony> telephony)
        : OVView(frame), telephony_(std::move(telephony)) {}

    void layoutZero() { set(0); }
    void layoutOne() { set(1); }
    void layoutTwo() { set(2); }
    void layoutThree() { set(3); }
    void layoutFour() { set(4); }
    void layoutFive() { set(5); }
    void layoutSix() { set(6); }
    void layoutSeven() { set(7); }

private:
    void set(int mode) {
        if (telephony_) telephony_->set_display_layout_mode(mode);
    }
    std::shared_ptr<ConferenceTelephony> telephony_;
};

}  // namespace lumoro
