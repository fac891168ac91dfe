#pragma once
// What the toolbar's buttons do: four open a popover under the toolbar
// (the camera list, the dial pad, the meeting-key panel against the right
// pane, the user's profile form against the left pane), the local-camera
// button starts the preview of the cameras discovery found (or asks before
// stopping a running one), and three actions no control sends (a new
// profile photo, clearing the image cache, checking for updates).
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ToolbarPopoverHost.h"
#include "app/ToolbarPopoverPlacement.h"

namespace plat {
class Toolbar;
class ToolbarItem;
class View;
}  // namespace plat

namespace lumoro {

class BlockAlert;
class LocalCameraPreview;
class sqlBase;

class ToolbarActions {
public:
    struct Links {
        sqlBase* store = nullptr;
        LocalCameraPreview* cameras = nullptr;
        // The views of the two panes the popovers open against (none while
        // there is no main window).
        std::function<plat::View*()> rightPaneView;
        std::function<plat::View*()> leftPaneView;
        // The screen hosted for a kind of popover; none: an empty host.
        std::function<OVViewControllerPtr(ToolbarPopoverKind, plat::Rect frame)> popoverScreen;
        // Clears the image store (the image cache's own operation).
        std::function<void()> clearImageCache;
        // Opens the picture taker over the main window; its picture becomes the account's photo.
        std::function<void()> takeProfilePhoto;
    };

    // Follows the camera preview's end by the window manager (ONVIFPREVIEWCLOSED).
    explicit ToolbarActions(Links links);

    // The toolbar the camera preview adds its switch-camera item to.
    void setToolbar(std::shared_ptr<plat::Toolbar> toolbar) { toolbar_ = std::move(toolbar); }

    void showUserinfo();
    void switchLocalCamera();
    void showDailpad();
    void showMeetingKey();
    void showLocalCamera();
    void updateProfilePhoto();
    void clearImagesCache();
    void checkUpdates() {}

    // The popovers opened so far that are still shown, oldest first.
    std::vector<std::shared_ptr<OVPopover>> shownPopovers() const;
    // Where the last popover was placed: the rectangle and the pane's view.
    struct Placement {
        ToolbarPopoverKind kind;
        plat::Rect rect;
        plat::View* anchor = nullptr;
    };
    const std::optional<Placement>& lastPlacement() const { return lastPlacement_; }
    // The alert shown last (kept until it ends).
    const std::shared_ptr<BlockAlert>& shownAlert() const { return alert_; }

private:
    void openPopover(ToolbarPopoverKind kind);
    void confirmStopPreview();
    void stopPreview();
    void startPreview();
    void showAlert(const std::string& informativeKey, bool withCancel, std::function<void(long)> done);

    Links links_;
    std::shared_ptr<plat::Toolbar> toolbar_;
    // The switch-camera item the running preview added.
    std::weak_ptr<plat::ToolbarItem> insertedSwitchItem_;
    std::vector<std::shared_ptr<OVPopover>> popovers_;
    std::optional<Placement> lastPlacement_;
    std::shared_ptr<BlockAlert> alert_;
    std::shared_ptr<int> previewClosedToken_ = std::make_shared<int>();
};

}  // namespace lumoro
