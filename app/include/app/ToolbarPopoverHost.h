#pragma once
// A screen that hosts another subsystem's view inside a toolbar popover
// (the user's profile form, the dial pad, the meeting-key panel, the camera
// list). The hosted view is made when the popover first shows the screen,
// by the maker given at creation; without a maker the host stays empty.
// `rbl` is the popover that shows the host, held weakly: the popover owns
// the host.

#include <functional>
#include <memory>

#include "uikit/menus/OVPopover.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class ToolbarPopoverHost : public OVViewController {
public:
    using ViewMaker = std::function<std::shared_ptr<OVView>(plat::Rect bounds)>;

    ToolbarPopoverHost(plat::Rect frame, ViewMaker maker) : OVViewController(frame), maker_(std::move(maker)) {}

    void loadView() override;
    // Closes `rbl`.
    void close();
    // Asks the hosted view to clear itself; nothing before it exists.
    void clear();

    std::shared_ptr<OVPopover> rbl() const { return rbl_.lock(); }
    void setRbl(const std::shared_ptr<OVPopover>& popover) { rbl_ = popover; }
    const std::shared_ptr<OVView>& hostedView() const { return hostedView_; }
    // What `clear` runs on the hosted view.
    void setClearHandler(std::function<void(OVView&)> handler) { clearHandler_ = std::move(handler); }

private:
    ViewMaker maker_;
    std::function<void(OVView&)> clearHandler_;
    std::weak_ptr<OVPopover> rbl_;
    std::shared_ptr<OVView> hostedView_;
};

}  // namespace lumoro
