// The main window's toolbar with its status menu and actions, and the key
// and mouse routing, as the delegate sets them up.

#include "media/images/ImageStorage.h"
#include "chat/engine/UsersManager.h"
#include "foundation/images/ImageUtils.h"
#include "media/images/ChatAvatarImageView.h"
#include "media/pickers/OVImagePicker.h"
#include "app/neighbours/LoginScreenSource.h"
#include "app/neighbours/ShellCallScreens.h"
#include "app/neighbours/ShellTelephony.h"
#include "app/neighbours/ShellToolbarScreens.h"
#include "app/AgentStatusMenu.h"
#include "app/AppDelegate.h"
#include "app/KeyAndMouseRouter.h"
#include "app/LeftViewController.h"
#include "app/MainViewController.h"
#include "account/tab/SettingsWindowController.h"
#include "account/tab/doubleAccountListController.h"
#include "app/AccountTabScreenLinks.h"
#include "app/Sorvanta.h"
#include "platform/core/Log.h"
#include "app/LoginWindow.h"
#include "app/MainWindow.h"
#include "app/MainWindowToolbar.h"
#include "app/SorvantaRoutedPanes.h"
#include "app/ToolbarActions.h"
#include "conference/meeting/ShowMeetingKeyViewController.h"
#include "monitoring/MonitoringTelephony.h"
#include "monitoring/ShowLocalCameraToolbarViewController.h"
#include "service/lumRestfulAPI.h"

namespace lumoro {

namespace {

// The pane comes in as void*, so the flag must match the pointer: a RightPane* with true, a
// LeftPane* with false, since only a cast back to the same type is valid. The dynamic_cast then
// finds the screen behind the pane interface. The result is null for no pane, for a pane that is
// no screen, and for a screen whose view is not loaded yet, so asking never forces a load. The
// caller does not own the view.
plat::View* paneView(void* pane, bool right) {
    OVViewController* screen = nullptr;
    if (pane && right) screen = dynamic_cast<OVViewController*>(static_cast<RightPane*>(pane));
    if (pane && !right) screen = dynamic_cast<OVViewController*>(static_cast<LeftPane*>(pane));
    return screen && screen->isViewLoaded() ? screen->view().get() : nullptr;
}

// The switch-camera popover's camera list, over the shared telephony service.
OVViewControllerPtr localCameraScreen(plat::Rect frame, sqlBase& store) {
    // Made at the first call, shared by every later popover and never deleted, so the raw pointer
    // in a screen's links stays valid however long the screen lives.
    static CallCenterMonitoring* monitoring = new CallCenterMonitoring(phoneCallCenter::sharePhoneCallCenter());
    LocalCameraView::Links links;
    links.telephony = monitoring;
    links.store = &store;
    auto screen = OVViewController::make<ShowLocalCameraToolbarViewController>(frame, links);
    screen->clear();
    return screen;
}

// The picture picker the avatars use, over the main window; a picture taken
// (code 1) is uploaded as the account's photo, reporting nothing back.
void takeProfilePhoto(plat::Window* over) {
    // The picker is shared, so its type is set on each use and does not depend on an earlier one.
    OVImagePicker& picker = OVImagePicker::sharedInstance();
    picker.setType(0);
    picker.beginPictureTakerSheetForWindow(over, [](int code, plat::ImagePtr picture) {
        // A cancelled sheet and a confirmed one without a picture both end here, with nothing
        // uploaded.
        if (code != PictureTaker::kReturnOK || !picture) return;
        const std::optional<std::string> jpeg = compressImage(*picture, ChatAvatarImageView::kJpegFactor);
        if (!jpeg) {
            LUM_LOG_WARN("the profile photo: the picture has no pixels");
            return;
        }
        UsersManager::sharedManager().updateAccountPhotoByJpeg(Bytes(jpeg->begin(), jpeg->end()), {}, {}, {});
    });
}

}  // namespace

// This may be called again: the menu, the actions and the toolbar are each built once, while setUp
// runs every time on the current main window. The menu and the actions must come first, because
// the toolbar receives plain pointers to them; neither may be replaced while the toolbar lives.
void AppDelegate::setUpToolbar() {
    if (!mainWindow_) return;
    if (!agentStatusMenu_)
        agentStatusMenu_ = std::make_unique<AgentStatusMenu>(context_.api ? *context_.api : lumRestfulAPI::shareRestfulAPI());
    if (!toolbarActions_) {
        ToolbarActions::Links links;
        links.store = &store();
        links.cameras = context_.cameras;
        // The panes are looked up at each call, so the actions follow a pane that is exchanged
        // later.
        links.rightPaneView = [] { return paneView(Sorvanta::rightViewController(), true); };
        links.leftPaneView = [] { return paneView(Sorvanta::leftViewController(), false); };
        links.clearImageCache = [] { ImageStorage::clearCache(); };
        links.takeProfilePhoto = [this] { takeProfilePhoto(mainWindow_.get()); };
        // The first two kinds are built here and end here, even when meetingKeyScreen returns
        // null. Other kinds are offered to toolbarScreens first, and a null answer passes them on
        // to callScreens. The result is null when nobody supplies a screen.
        links.popoverScreen = [this](ToolbarPopoverKind kind, plat::Rect frame) -> OVViewControllerPtr {
            if (kind == ToolbarPopoverKind::MeetingKey) return meetingKeyScreen(frame);
            if (kind == ToolbarPopoverKind::LocalCamera) return localCameraScreen(frame, store());
            if (context_.toolbarScreens)
                if (auto screen = context_.toolbarScreens->toolbarScreen(kind, frame)) return screen;
            return context_.callScreens ? context_.callScreens->toolbarScreen(kind, frame) : nullptr;
        };
        toolbarActions_ = std::make_unique<ToolbarActions>(std::move(links));
    }
    if (!toolbar_) {
        MainWindowToolbar::Links links{&store(), context_.directory, agentStatusMenu_.get(), toolbarActions_.get()};
        links.online = context_.online;
        links.searchGlobally = [](const std::string& text) {
            if (auto* left = dynamic_cast<LeftViewController*>(Sorvanta::leftViewController())) left->searchGlobally(text);
            else LUM_LOG_INFO("no conversation list takes the toolbar's search");
        };
        // Without telephony the answer is false, the same as for an encrypted connection.
        links.sipUnencrypted = [this] { return context_.telephony && context_.telephony->sipRunsUnencrypted(); };
        toolbar_ = std::make_unique<MainWindowToolbar>(std::move(links));
    }
    toolbar_->setUp(*mainWindow_);
}

// The meeting-key panel, emptied before its popover loads it, so a fresh
// panel shows the stored key.
OVViewControllerPtr AppDelegate::meetingKeyScreen(plat::Rect frame) {
    if (!context_.conference) return nullptr;
    auto screen = OVViewController::make<ShowMeetingKeyViewController>(frame, *context_.conference);
    screen->clear();
    return screen;
}

// Launch calls this before the login window is made, and the router is installed only once. The
// links therefore read the windows at the moment they are asked and must not capture the pointers
// here.
void AppDelegate::initializeKeyDownHandler() {
    if (router_) return;
    routedPanes_ = std::make_unique<SorvantaRoutedPanes>(*sorvanta_);
    KeyAndMouseRouter::Links links;
    links.loginWindow = [this]() -> plat::Window* { return loginWindow_.get(); };
    links.mainWindow = [this] { return mainWindow_.get(); };
    // With no login window, no screen in it or no source of login screens, the answer is that no
    // sign-in is running.
    links.isSigningIn = [this] {
        const OVViewControllerPtr screen = loginWindow_ ? loginWindow_->controller() : nullptr;
        return screen && context_.loginScreens && context_.loginScreens->isSigningIn(*screen);
    };
    links.doLogin = [this] {
        const OVViewControllerPtr screen = loginWindow_ ? loginWindow_->controller() : nullptr;
        if (screen && context_.loginScreens) context_.loginScreens->doLogin(*screen);
    };
    // The panes are handed out only while a main window exists, so the router gets null during
    // login although routedPanes_ is already made.
    links.panes = [this]() -> RoutedPanes* { return mainWindow_ ? routedPanes_.get() : nullptr; };
    links.quit = [this] { terminate(); };
    // The candidates are tried in order: the second account's form, the account tab's sheet, then
    // the preferences. The first that closes returns true, so one Escape closes one thing; false
    // means nothing was closed.
    links.closeOnEscape = [](plat::Window* window) {
        if (doubleAccountListController::closeFormIn(window)) {
            LUM_LOG_INFO("the second account's form closed on Escape");
            return true;
        }
        if (closeAccountTabSheetIn(window)) {
            LUM_LOG_INFO("the account tab's sheet closed on Escape");
            return true;
        }
        MainViewController* main = Sorvanta::mainViewController();
        SettingsWindowController* settings = main ? main->settingsWindowController() : nullptr;
        // The preferences close only when the given window is their own, so Escape in another
        // window leaves them open.
        if (!window || !settings || settings->madeWindow() != window) return false;
        window->close();
        LUM_LOG_INFO("the preferences closed on Escape");
        return true;
    };
    router_ = std::make_unique<KeyAndMouseRouter>(std::move(links));
    router_->install();
}

}  // namespace lumoro
