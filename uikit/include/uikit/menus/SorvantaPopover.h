#pragma once
// A system popover that remembers whether it is shown, as its own show and
// close leave it (a close after an outside click included).
#include "platform/ui/Popover.h"

namespace lumoro {

class SorvantaPopover : public plat::Popover {
public:
    void showRelativeToRect(plat::Rect rect, plat::View& view, plat::RectEdge edge) override;
    void close() override;
    bool isShow() const { return isShow_; }
    void setIsShow(bool shown) { isShow_ = shown; }

private:
    bool isShow_ = false;
};

}  // namespace lumoro
