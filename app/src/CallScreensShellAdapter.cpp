#include "app/CallScreensShellAdapter.h"

#include "account/countries/_ountriesManager.h"
#include "calls/CallViewController.h"
#include "calls/CallWindow.h"
#include "calls/DialpadView.h"
#include "calls/ShowDailPadToolbarViewController.h"
#include "foundation/LoopingUtils.h"
#include "monitoring/DesktopShareController.h"
#include "monitoring/MonitoringTelephony.h"
#include "monitoring/SwicthCameraController.h"
#include "platform/core/Log.h"
#include "uikit/screens/OVModalWindow.h"

namespace lumoro {

void CallScreensShellAdapter::openCallWindow(const CallWindowSetup& setup) {
    LUM_LOG_INFO("call window for call %d", setup.callId);
    auto window = CallWindow::make(std::nullopt, context_, links_);
    CallViewController& screen = *window->callViewController();
    screen.setMCallType(CallViewController::kOutgoing);
    screen.setMCallPhone(setup.number);
    screen.setMCallid(setup.callId);
    screen.setMHasIncomingVideo(setup.hasVideo);
    screen.setMMeetingKey(setup.meetingKey.empty() ? std::nullopt : std::optional<std::string>(setup.meetingKey));
    if (!setup.meetingHostId.empty()) screen.setMMeetingHostID(setup.meetingHostId);
    // Asked centred or not, the window keeps its place in the stack of call
    // windows, so that it covers no other call's (docs/calls.md).
    window->presentForCall(setup.hasVideo);
}

void CallScreensShellAdapter::openCallWindow(const MeetingCallWindowRequest& request) {
    LUM_LOG_INFO("meeting call window for call %d", request.mCallid);
    auto window = CallWindow::make(std::nullopt, context_, links_);
    CallViewController& screen = *window->callViewController();
    screen.setMCallType(request.mCallType);
    screen.setMCallPhone(request.mCallPhone);
    screen.setMCallid(request.mCallid);
    screen.setMHasIncomingVideo(request.mHasIncomingVideo);
    screen.setMMeetingKey(request.mMeetingKey.empty() ? std::nullopt : std::optional<std::string>(request.mMeetingKey));
    if (!request.mMeetingHostID.empty()) screen.setMMeetingHostID(request.mMeetingHostID);
    window->setLevel(request.windowLevel);
    window->presentForCall(request.mHasIncomingVideo);
}

OVViewControllerPtr CallScreensShellAdapter::toolbarScreen(ToolbarPopoverKind kind, plat::Rect frame) {
    if (kind != ToolbarPopoverKind::Dialpad) return nullptr;
    DialpadLinks dialpad;
    // Numbers grouped as the phone-format table gives them for the country.
    const PhoneFormatXItem* format = _ountriesManager::sharedManager().formatByShortName(dialpadCountry());
    dialpad.formatter = dialpadFormatterForPattern(format ? std::optional<std::string>(format->format) : std::nullopt);
    dialpad.chooseCamera = [this](const std::string& number) { chooseCamera(number); };
    dialpad.shareDesktop = [this](const std::string& number) { pickDesktopShare(number); };
    return OVViewController::make<ShowDailPadToolbarViewController>(frame, context_, links_, dialpad);
}

void CallScreensShellAdapter::chooseCamera(const std::string& number) {
    if (!context_.telephony) return;
    if (!monitoring_) monitoring_ = std::make_shared<CallCenterMonitoring>(*context_.telephony);
    SwicthCameraController::Links links;
    links.telephony = monitoring_.get();
    links.openCallWindow = [this](const CallWindowSetup& setup, bool incoming) {
        auto window = CallWindow::make(calleeOf(setup.number), context_, links_);
        CallViewController& screen = *window->callViewController();
        screen.setMCallType(incoming ? CallViewController::kIncoming : CallViewController::kOutgoing);
        screen.setMCallPhone(setup.number);
        screen.setMCallid(setup.callId);
        screen.setMHasIncomingVideo(true);
        window->setLevel(101);
        window->presentForCall(true);
    };
    links.dismiss = [this] {
        // Dismissed after this turn: the chooser's own click is still running.
        std::shared_ptr<OVModalWindow> shown = std::move(cameraChooser_);
        if (shown) LoopingUtils::runOnMainQueueAsync([shown] { shown->dismiss(); });
    };
    auto chooser = OVViewController::make<SwicthCameraController>(plat::Rect{0, 0, 400, 300}, links);
    chooser->setPhoneNumber(number);
    cameraChooser_ = OVModalWindow::present(chooser, chooser->title());
}

std::optional<CallParty> CallScreensShellAdapter::calleeOf(const std::string& number) const {
    return links_.directory ? links_.directory->userWithNumber(number) : std::nullopt;
}

void CallScreensShellAdapter::pickDesktopShare(const std::string& number) {
    if (!context_.telephony) return;
    if (!monitoring_) monitoring_ = std::make_shared<CallCenterMonitoring>(*context_.telephony);
    DesktopShareController::Links links;
    links.telephony = monitoring_.get();
    links.desktop = links_.desktop;
    links.openCallWindow = [this](const CallWindowSetup& setup, const ShareListRow& entry) {
        auto window = CallWindow::make(calleeOf(setup.number), context_, links_);
        CallViewController& screen = *window->callViewController();
        screen.setMCallType(CallViewController::kOutgoing);
        screen.setMCallPhone(setup.number);
        screen.setMCallid(setup.callId);
        screen.setMHasIncomingVideo(true);
        screen.setAppInfoDict(entry);
        window->setLevel(101);
        window->presentForCall(true);
    };
    links.dismiss = [this] {
        std::shared_ptr<OVModalWindow> shown = std::move(sharePicker_);
        if (shown) LoopingUtils::runOnMainQueueAsync([shown] { shown->dismiss(); });
    };
    auto picker = OVViewController::make<DesktopShareController>(plat::Rect{0, 0, 400, 300}, links);
    picker->setPhoneNumber(number);
    sharePicker_ = OVModalWindow::present(picker, picker->title());
}

}  // namespace lumoro
