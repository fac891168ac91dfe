#include "monitoring/ShowLocalCameraToolbarViewController.h"

#include "uikit/menus/OVPopover.h"

namespace lumoro {

void ShowLocalCameraToolbarViewController::loadView()
{
    OVViewController::loadView();
    localCameraView_ = OVView::make<LocalCameraView>(view()->bounds(), links_);
    localCameraView_->setController(this);
    view()->addSubview(localCameraView_);
}

void ShowLocalCameraToolbarViewController::close()
{
    if (auto shown = popover()) shown->close();
}

}  // namespace lumoro
