/*
 * Wraps a platform popover around a view controller and sends the controller its appear and
 * disappear calls around showing and closing.
 */
#include "uikit/menus/OVPopover.h"

#include "platform/ui/View.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

std::shared_ptr<OVPopover> OVPopover::make(std::shared_ptr<OVViewController> controller) {
    auto popover = std::make_shared<OVPopover>();
    popover->controller_ = controller;
    // Without a controller the popover is returned empty, with its behavior and size untouched.
    if (!controller) return popover;
    controller->setPopover(popover);
    popover->setBehavior(plat::PopoverBehavior::Transient);
    popover->setContentSize(controller->view()->frame().size);
    popover->setContentView(controller->view());
    // Putting the view in the window may have resized it; the popover keeps
    // the size the screen asked for.
    popover->setContentSize(controller->view()->frame().size);
    return popover;
}

void OVPopover::showRelativeToView(plat::View& view) {
    if (controller_) controller_->viewWillAppear(false);
    showRelativeToRect(view.bounds(), view, plat::RectEdge::MinY);
    if (controller_) controller_->viewDidAppear(true);
}

void OVPopover::close() {
    // The controller's callbacks may release the popover, which is still needed for the later
    // steps.
    auto keep = shared_from_this();
    // The order matters: the controller hears of the closing while its view is still shown, and
    // again after the base class has been told to close.
    if (controller_) controller_->viewWillDisappear(false);
    plat::Popover::close();
    if (controller_) controller_->viewDidDisappear(false);
}

}  // namespace lumoro
