#include "wiring/Telephony.h"

#include "app/AccountLoginScreens.h"
#include "app/BizcardTelephonyDirectory.h"
#include "app/ShellTelephonyScreens.h"
#include "app/SignInSteps.h"
#include "app/TelephonyShellAdapter.h"
#include "calls/IncomingCallPromptScreens.h"
#include "foundation/NotificationCenter.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/DesktopNotifications.h"
#include "platform/ui/DesktopPlacement.h"
#include "platform/ui/LauncherBadge.h"
#include "sipengine/video/HardwareEncodingBridge.h"
#include "sipengine/video/WindowPlacer.h"
#include "telephony/EngineVideoPath.h"
#include "telephony/TelephonyControlAdapter.h"
#include "telephony/phoneCallCenter.h"
#include "videoengine/OfferedWindow.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/VideoWindow.h"
#include "wiring/Account.h"
#include "wiring/Calls.h"
#include "wiring/CardsAndMedia.h"

namespace lumoro::wiring {

namespace {

// The conference video engine carries the video of every video call; its
// pictures go to the shared "Lumoro video" window. The window's SDL side is
// set up at sign-in or by the first video stream (a meeting joined from the
// login window), so the login window's start neither waits for nor holds it;
// without a display the streams show nothing.
void installVideoEngine(videoengine::VideoWindowFactory& windows) {
    videoengine::VideoEngine::shared().install();
    videoengine::offerWindow(&windows, [](int status) {
        if (status != 0)
            LUM_LOG_WARN("the video window cannot be shown here: conference pictures are not displayed");
        else
            LUM_LOG_INFO("conference video engine installed with its window");
    });
}

// The engine's video windows open on the main window's screen, fitted to
// it, and beside the main window where there is room.
void placeVideoWindowsBesideTheMainWindow() {
    video::setWindowPlacer([](int width, int height) -> std::optional<video::WindowPlacement> {
        const auto layout = plat::currentDesktopLayout();
        if (!layout) return std::nullopt;
        const plat::DesktopPlacement placed = plat::placeBesideMainWindow(width, height, *layout);
        LUM_LOG_INFO("a %dx%d video window is placed at %d,%d as %dx%d", width, height, placed.client.x,
                     placed.client.y, placed.client.width, placed.client.height);
        return video::WindowPlacement{placed.client.x, placed.client.y, placed.client.width, placed.client.height,
                                      placed.frame.left, placed.frame.top};
    });
}

}  // namespace

Telephony makeTelephony(SignInSteps& signedIn) {
    // Both live as long as the process: a call's streams may still use them while it ends.
    auto& videoWindows = *new videoengine::VideoWindowFactory();
    auto& videoEncoder = *new video::HardwareEncodingBridge();
    installVideoEngine(videoWindows);
    placeVideoWindowsBesideTheMainWindow();
    // Made here, on the main thread, with the desktop notices' bus connection.
    phoneCallCenter& center = phoneCallCenter::sharePhoneCallCenter();
    // The chosen camera and the video settings; the camera's pictures are
    // encoded by the bridge into the primary's frames.
    center.setVideoPath(std::make_shared<EngineVideoPath>(
        [&videoEncoder] { videoengine::VideoEngine::shared().useBridge(videoEncoder); }));
    signedIn.set(SignInSteps::Step::PrepareVideoWindow,
                 [] { plat::dispatchMain([] { videoengine::prepareOfferedWindow(); }); });
    return {center, std::make_unique<TelephonyControlAdapter>(center), std::make_unique<TelephonyShellAdapter>(center),
            plat::DesktopNotifications::standard(), PhoneOnlineWatch::make(NotificationCenter::defaultCenter())};
}

void linkTelephony(Telephony& telephony, const CardsAndMedia& media, const Calls& calls, const Account& account) {
    auto provisioning = account.loginScreens->provisioning();
    // Caller names, notice titles and this session's own login notice.
    auto directory = std::make_shared<BizcardTelephonyDirectory>(media.cards);
    // An incoming call opens the call screens' prompt.
    auto screens = std::make_shared<IncomingCallPromptScreens>(
        CallScreenContext::shared(), calls.links,
        std::make_shared<ShellTelephonyScreens>(CallScreenContext::shared(), calls.links,
                                                plat::LauncherBadge::standard()));
    telephony.center.setLinks(TelephonyLinks(screens, directory, provisioning, telephony.notifications));
}

void unlinkTelephony(Telephony& telephony) { telephony.center.setLinks(TelephonyLinks::unlinked()); }

}  // namespace lumoro::wiring
