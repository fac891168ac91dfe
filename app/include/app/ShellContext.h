#pragma once
// Everything the application delegate acts on. main() hands in the shared
// instances of the subsystems; tests hand in their own store, REST client
// and recording neighbours. Nothing here is owned: each object must outlive
// the delegate.

#include <functional>
#include <memory>

#include "service/control/ControlContext.h"

namespace plat {
class DesktopNotifications;
class UserDefaults;
}

namespace lumoro {

class sqlBase;
class lumRestfulAPI;
class bizcardRestfullAPI;
class LocalFolderSet;
class ControlAccountLinks;
class ControlTelephony;
class ShellTelephony;
class ShellChat;
class ShellDirectory;
class ShellCallScreens;
class ShellToolbarScreens;
class LoginScreenSource;
class PaneScreenSource;
class PhoneOnlineWatch;
class LocalCameraPreview;
struct ConferenceLinks;

struct ShellContext {
    sqlBase* store = nullptr;  // none: the shared store, opened at launch
    lumRestfulAPI* api = nullptr;
    bizcardRestfullAPI* bizcard = nullptr;
    plat::UserDefaults* defaults = nullptr;
    const LocalFolderSet* folders = nullptr;
    ShellTelephony* telephony = nullptr;
    // The same service as the control interface and the meeting join use it.
    ControlTelephony* controlTelephony = nullptr;
    ShellChat* chat = nullptr;
    ShellDirectory* directory = nullptr;
    ShellCallScreens* callScreens = nullptr;
    // The directory's toolbar popovers (the own profile), asked first.
    ShellToolbarScreens* toolbarScreens = nullptr;
    LoginScreenSource* loginScreens = nullptr;
    // The cameras of the toolbar's local-camera button (none: the button logs).
    LocalCameraPreview* cameras = nullptr;
    ControlAccountLinks* accountLinks = nullptr;
    // What the meeting-key popover and its joins reach (none: the popover is empty).
    const ConferenceLinks* conference = nullptr;
    // The screens of the main window's panes (none: no main window is made).
    PaneScreenSource* paneScreens = nullptr;
    // The desktop notices whose activations and replies reach the delegate
    // (none: the process's standard ones, which the telephony service shows).
    std::shared_ptr<plat::DesktopNotifications> notifications;
    // Whether the phone is online, for the toolbar's offline mark (none: the mark never shows).
    std::shared_ptr<PhoneOnlineWatch> online;

    // The engine's keep-alive request (its argument is not used).
    std::function<void(int)> engineKeepAlive;
    // The sign-in steps, the main window among them, for a sign-in the
    // control interface made (none: the main window alone).
    std::function<void()> signedIn;
    // Ends the process's main loop with an exit status.
    std::function<void(int)> terminate;
    // Takes work the first window does not need, to run once that window is
    // on screen (none: the work runs at once).
    std::function<void(std::function<void()>)> afterFirstFrame;

    // The loopback control interface's port (0: a free one).
    int controlPort = 8000;
    ControlTimings controlTimings;
    // The wait between a launch link and its meeting join.
    double launchJoinDelay = 10;
    // Whether launching watches the network (tests leave it to the change hook).
    bool monitorNetwork = true;
};

}  // namespace lumoro
