#pragma once
// A popover that shows a kit screen and tells it before and after it is
// shown and closed. Transient: it closes when the user clicks elsewhere.
#include <memory>

#include "platform/ui/Geometry.h"

namespace plat {
class View;
}

namespace lumoro {

class OVViewController;

class OVPopover : public std::enable_shared_from_this<OVPopover> {
public:
    static std::shared_ptr<OVPopover> make(std::shared_ptr<OVViewController> controller);
    const std::shared_ptr<OVViewController>& viewController() const { return controller_; }
    plat::Size contentSize() const { return contentSize_; }
    bool isTransient() const { return true; }
    bool isShown() const { return shown_; }
    void showRelativeToView(plat::View& view);
    void close();

private:
    std::shared_ptr<OVViewController> controller_;
    plat::Size contentSize_;
    bool shown_ = false;
};

}  // namespace lumoro
