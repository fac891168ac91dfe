#include "uikit/menus/OVPopover.h"

#include "uikit/screens/OVViewController.h"

namespace lumoro {

std::shared_ptr<OVPopover> OVPopover::make(std::shared_ptr<OVViewController> controller) {
    auto popover = std::make_shared<OVPopover>();
    popover->controller_ = controller;
    if (controller) {
        controller->setPopover(popover);
        popover->contentSize_ = controller->view()->frame().size;
    }
    return popover;
}

void OVPopover::showRelativeToView(plat::View&) {
    if (controller_) controller_->viewWillAppear(false);
    shown_ = true;
    if (controller_) controller_->viewDidAppear(true);
}

void OVPopover::close() {
    auto keep = shared_from_this();
    if (controller_) controller_->viewWillDisappear(false);
    shown_ = false;
    if (controller_) controller_->viewDidDisappear(false);
}

}  // namespace lumoro
