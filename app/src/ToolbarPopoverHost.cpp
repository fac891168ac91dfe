/*
 * Shows a view built by a supplied maker inside a popover, and closes that popover through a weak
 * link, which may have expired.
 */
#include "app/ToolbarPopoverHost.h"

namespace lumoro {

void ToolbarPopoverHost::loadView() {
    OVViewController::loadView();
    if (!maker_) return;
    hostedView_ = maker_(view()->bounds());
    if (hostedView_) view()->addSubview(hostedView_);
}

void ToolbarPopoverHost::close() {
    if (auto popover = rbl_.lock()) popover->close();
}

void ToolbarPopoverHost::clear() {
    if (hostedView_ && clearHandler_) clearHandler_(*hostedView_);
}

}  // namespace lumoro
