#pragma once
// The toolbar's switch-camera popover: hosts the camera list view as large
// as its own view.

#include <memory>

#include "monitoring/LocalCameraView.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class OVPopover;

class ShowLocalCameraToolbarViewController : public OVViewController {
public:
    ShowLocalCameraToolbarViewController(plat::Rect frame, LocalCameraView::Links links)
        : OVViewController(frame), links_(std::move(links))
    {
    }

    void loadView() override;
    // Closes the popover showing it.
    void close();
    // The camera list has nothing to clear.
    void clear() {}

    const std::shared_ptr<LocalCameraView>& localCameraView() const { return localCameraView_; }
    std::shared_ptr<OVPopover> rbl() const { return popover(); }
    bool mIsLocalCamera() const { return isLocalCamera_; }
    void setMIsLocalCamera(bool flag) { isLocalCamera_ = flag; }

private:
    LocalCameraView::Links links_;
    std::shared_ptr<LocalCameraView> localCameraView_;
    bool isLocalCamera_ = false;
};

}  // namespace lumoro
