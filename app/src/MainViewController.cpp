#include "app/MainViewController.h"

#include <cmath>

#include "app/AppDelegate.h"
#include "account/tab/SettingsWindowController.h"
#include "app/SVWindowArchiver.h"
#include "app/ShellSettingsWindow.h"
#include "app/ShellContext.h"
#include "app/neighbours/ShellTelephony.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/LoopingUtils.h"
#include "foundation/NotificationCenter.h"
#include "platform/core/Log.h"
#include "platform/ui/Window.h"
#include "service/control/ControlTelephony.h"
#include "store/SettingsArchiver.h"
#include "store/sqlBase.h"
#include "telephony/RemoteControlSenders.h"
#include "telephony/TelephonyNames.h"

namespace lumoro {

namespace {

constexpr double kCollapsedWidth = 70;
constexpr double kCollapseBelow = 80;
constexpr double kNarrowestOpen = 200;

std::string textEntry(const UserInfo& info, const std::string& key) {
    const plat::Value* value = info.get<plat::Value>(key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

std::string numberEntry(const plat::Value& handleInfo, const std::string& key) {
    if (!handleInfo.is_object() || !handleInfo.contains(key)) return {};
    const plat::Value& entry = handleInfo.at(key);
    if (entry.is_string()) return entry.get<std::string>();
    if (entry.is_number_integer()) return std::to_string(entry.get<int64_t>());
    return {};
}

// Only the remote end of a remote-control session this user started, or
// the user's own account, may have this client place a call.
bool mayRequestCalls(const std::string& sender) {
    AppDelegate* delegate = AppDelegate::shared();
    ShellTelephony* telephony = delegate ? delegate->context().telephony : nullptr;
    return !sender.empty() && telephony && telephony->mayRequestRemoteCalls(sender);
}

}  // namespace

MainViewController::MainViewController(plat::Rect frame, plat::UserDefaults& defaults, PaneScreenSource& screens)
    : OVViewController(frame), defaults_(defaults), screens_(&screens) {}

MainViewController::~MainViewController() { NotificationCenter::defaultCenter().removeObserver(remoteToken_.get()); }

void MainViewController::loadView() {
    OVViewController::loadView();
    const plat::Rect frame = OVViewController::view()->frame();
    // One settings window for the main window's life; its own window is made on first showing.
    settings_ = makeShellSettingsWindow(SettingsArchiver::instance());

    std::weak_ptr<int> alive = remoteToken_;
    NotificationCenter::defaultCenter().addObserver(std::static_pointer_cast<const void>(remoteToken_),
                                                    REMOTECONTROLHANDLE, [this, alive](const NotificationEvent& event) {
                                                        if (alive.lock()) remoteControl(event);
                                                    });

    split_ = std::make_shared<MainSplitView>(frame);
    split_->setVertical(true);
    split_->setDividerStyle(plat::SplitDividerStyle::Thin);
    split_->setDelegate(this);
    split_->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    // The split view is the controller's view; it carries no background of its own.
    auto root = OVView::make(frame);
    root->setAutoresizesSubviews(true);
    root->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    split_->setFrameOrigin({0, 0});
    root->addSubview(split_);
    setView(root);

    const plat::Rect box = split_->bounds();
    std::shared_ptr<SVWindowArchiver> saver = SVWindowArchiver::find(kPaneSaverName, defaults_);
    if (!saver) {
        saver = std::make_shared<SVWindowArchiver>(kPaneSaverName, defaults_);
        saver->setSize({kLeftPaneWidth, box.height()});
        saver->setOrigin({0, 0});
    }
    left_ = OVViewController::make<LeftViewController>(plat::Rect(saver->origin(), saver->size()), *screens_);
    left_->setArchiver(saver);
    left_->viewWillAppear(false);
    split_->addSubview(left_->view());
    left_->viewDidAppear(false);

    right_ = OVViewController::make<RightViewController>(
        plat::Rect(kLeftPaneWidth, 0, box.width() - kLeftPaneWidth, box.height()), *screens_,
        AppDelegate::shared() ? &AppDelegate::shared()->store() : nullptr);
    right_->viewWillAppear(false);
    split_->addSubview(right_->view());
    right_->viewDidAppear(false);

    split_->adjustSubviews();
    // Until the conversation list loads and counts, the badge shows the
    // stored unread total rather than the strip's layout text.
    if (AppDelegate* delegate = AppDelegate::shared()) {
        sqlBase& store = delegate->store();
        left_->setUnreadCount(store.getTotalSummaryHasReadCount() + store.getTotalConfSummaryHasReadCount());
    }
}

RightViewController* MainViewController::rightViewController() const { return isViewLoaded() ? right_.get() : nullptr; }
LeftViewController* MainViewController::leftViewController() const { return isViewLoaded() ? left_.get() : nullptr; }

void MainViewController::updateWindowMinSize() {
    if (!isViewLoaded() || !left_) return;
    plat::Window* window = view()->window();
    if (!window) return;
    const double minimumWidth = left_->view()->frame().width() + kRightPaneMinimum;
    window->setMinSize({minimumWidth, kMinimumHeight});
    const plat::Rect content = window->contentRect();
    if (minimumWidth > content.width()) window->setContentSize({minimumWidth, content.height()});
}

bool MainViewController::splitViewShouldAdjustSizeOfSubview(plat::SplitView&, plat::View& subview) {
    return !left_ || &subview != left_->view().get();
}

double MainViewController::splitViewConstrainMinCoordinate(plat::SplitView&, double, size_t) {
    return left_ && left_->canMinimisize() ? kCollapsedWidth : kNarrowestOpen;
}

double MainViewController::snappedPosition(double proposed) {
    if (proposed < kCollapseBelow) return kCollapsedWidth;
    if (proposed < kNarrowestOpen) return kNarrowestOpen;
    return double(std::round(float(proposed)));
}

double MainViewController::splitViewConstrainSplitPosition(plat::SplitView&, double proposed, size_t) {
    return snappedPosition(proposed);
}

void MainViewController::splitViewDidResizeSubviews(plat::SplitView&) {
    if (left_) left_->updateSize();
    updateWindowMinSize();
}

void MainViewController::remoteControl(const NotificationEvent& event) {
    const UserInfoPtr info = event.userInfo;
    if (!info) return;
    const std::string sender = textEntry(*info, kRemoteControlSenderKey);
    const std::string handleType = textEntry(*info, "handle_type");
    const plat::Value* handleInfo = info->get<plat::Value>("handle_info");
    std::string number;
    if (handleType == "remote_control_make_call")
        number = handleInfo ? numberEntry(*handleInfo, "to_number") : std::string();
    else if (handleType == "remote_control_call_other")
        number = handleInfo ? numberEntry(*handleInfo, "other_number") : std::string();
    else
        return;
    LUM_LOG_INFO("makecall  %s   from %s", number.c_str(), sender.c_str());
    std::weak_ptr<int> alive = remoteToken_;
    LoopingUtils::runOnMainQueueAsync([alive, sender, number] {
        if (!alive.lock()) return;
        if (!mayRequestCalls(sender)) {
            LUM_LOG_WARN("a remote-control call request from \"%s\", who may not ask for calls, is dropped",
                         sender.c_str());
            return;
        }
        if (number.empty()) {
            LUM_LOG_WARN("a remote-control call request without a number is dropped");
            return;
        }
        AppDelegate* delegate = AppDelegate::shared();
        ControlTelephony* telephony = delegate ? delegate->context().controlTelephony : nullptr;
        if (!telephony) return;
        const int32_t callId = telephony->call(number, false, false, false);
        if (callId == ControlTelephony::kCallFailed) {
            std::string text = LocalizedStringTable::lookup("Call.RemoteCallFailed");
            if (size_t at = text.find("%@"); at != std::string::npos) text.replace(at, 2, number);
            delegate->alertMsgWithTitle(LocalizedStringTable::lookup("Alert.Error"), text);
            return;
        }
        CallWindowSetup setup;
        setup.number = number;
        setup.callId = callId;
        setup.hasVideo = false;
        setup.centred = true;
        delegate->openCallWindow(setup);
    });
}

}  // namespace lumoro
