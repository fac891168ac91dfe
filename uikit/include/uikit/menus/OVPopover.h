#pragma once
// A popover that shows a kit screen and tells it before and after it is
// shown and closed. Transient: it closes when the user clicks elsewhere.
#include <memory>

#include "platform/ui/Geometry.h"
#include "platform/ui/Popover.h"

namespace plat {
class View;
}

namespace lumoro {

class OVViewController;

class OVPopover : public plat::Popover, public std::enable_shared_from_this<OVPopover> {
public:
    static std::shared_ptr<OVPopover> make(std::shared_ptr<OVViewController> controller);
    const std::shared_ptr<OVViewController>& viewController() const { return controller_; }
    bool isTransient() const { return behavior() == plat::PopoverBehavior::Transient; }
    // Below the view's bounds.
    void showRelativeToView(plat::View& view);
    void close() override;

private:
    std::shared_ptr<OVViewController> controller_;
};

}  // namespace lumoro
