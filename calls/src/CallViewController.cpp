// The call screen's state: creation, view loading with its observers, the
// three call-state handlers, the added legs, the call clock, the status
// line's dots, and how a closed screen lingers until its calls have ended.

#include "calls/CallViewController.h"

#include <algorithm>
#include <cstdlib>

#include "CallObserverTokens.h"
#include "CallScreenSupport.h"
#include "calls/CallClock.h"
#include "calls/CallScreenNames.h"
#include "calls/PlainPartyText.h"
#include "foundation/Notification.h"
#include "foundation/NotificationCenter.h"
#include "foundation/SVTimer.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Timer.h"
#include "service/control/ResponseAgentStatus.h"
#include "service/control/ResponseMessage.h"
#include "service/control/ResponseMessageQueue.h"
#include "store/sqlBase.h"
#include "telephony/CallRecord.h"
#include "telephony/TelephonyNames.h"
#include "telephony/phoneCallCenter.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/screens/changeWindowController.h"
#include "uikit/text/OVTextField.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

using namespace callscreen;

namespace {

// The root view: hands keys the focused control leaves to the screen.
class CallRootView : public OVView {
public:
    // The owner is weak because the controller holds this view; a strong pointer back would keep
    // both alive for ever.
    CallRootView(plat::Rect frame, std::weak_ptr<CallViewController> owner) : OVView(frame), owner_(std::move(owner)) {}
    void keyDown(const plat::Event& e) override {
        if (auto owner = owner_.lock(); owner && owner->handleScreenKey(e)) return;
        OVView::keyDown(e);
    }
    // Without this the view could not take the focus, and keys pressed while no control has it
    // would not reach keyDown.
    bool acceptsFirstResponder() const override { return true; }

private:
    std::weak_ptr<CallViewController> owner_;
};

}  // namespace

// ---- Creation --------------------------------------------------------------------

CallViewController::CallViewController(plat::Rect frame, CallScreenContext context, CallScreenLinks links)
    : OVViewController(frame), context_(context), links_(std::move(links)), observer_(std::make_shared<Observer>()) {
    // The accessors below dereference these pointers without a check, so each one the opener left
    // null gets the process-wide instance here. Tests or other openers can pass their own.
    if (!context_.defaults) context_.defaults = &plat::UserDefaults::standard();
    if (!context_.agentStatus) context_.agentStatus = &ResponseAgentStatus::shareInstance();
    if (!context_.controlEvents) context_.controlEvents = &ResponseMessageQueue::shareInstance();
    if (!context_.telephony) context_.telephony = &phoneCallCenter::sharePhoneCallCenter();
    if (!context_.store) context_.store = &sqlBase::shareMyDdataBase();
    if (!links_.engine) links_.engine = CallScreenEngine::standard();
    if (!links_.desktop) links_.desktop = plat::DesktopSources::standard();
}

CallViewController::~CallViewController() {
    // A screen may be destroyed without finish() having run, so the observers and timers are taken
    // down here too. After finish() the same steps find nothing left to do.
    removeObservers();
    if (animationTimer_) animationTimer_->invalidate();
    if (shareDesktopTimer_) shareDesktopTimer_->invalidate();
    stopMemberShares();
    if (lingerTimer_) lingerTimer_->invalidate();
}

std::shared_ptr<CallViewController> CallViewController::make(CallScreenContext context, CallScreenLinks links) {
    auto controller = std::make_shared<CallViewController>(plat::Rect(0, 0, kWindowWidth, kWindowHeight), context,
                                                           std::move(links));
    // This can't move into the constructor: self() works only once a shared_ptr owns the object.
    controller->initialize();
    controller->setIsNavigationBarHidden(true);
    return controller;
}

std::shared_ptr<CallViewController> CallViewController::self() {
    // Throws std::bad_weak_ptr when no shared_ptr owns the screen, so it must not be called from
    // the constructor or the destructor.
    return std::static_pointer_cast<CallViewController>(shared_from_this());
}

phoneCallCenter& CallViewController::telephony() const { return *context_.telephony; }
CallScreenEngine& CallViewController::engine() const { return *links_.engine; }
plat::UserDefaults& CallViewController::defaults() const { return *context_.defaults; }
ResponseAgentStatus& CallViewController::agentStatus() const { return *context_.agentStatus; }

void CallViewController::setAgentStatus(const std::string& status) { agentStatus().setMCurrentStatus(status); }

void CallViewController::queueControlEvent(int32_t type, const std::string& value) {
    context_.controlEvents->push(ResponseMessage(type, value, 0));
}

// A held call is still a call: the conversation's bar keeps saying so, and
// the agent status is the remaining call's, not "None".
void CallViewController::followTheRemainingCall() {
    const std::shared_ptr<CallViewController> remaining = controlledScreen();
    setAgentStatus(remaining ? remaining->callAgentStatus() : agentStatus().NONE);
    // The banner state is 4 when no screen is left to control, 6 when the remaining call has video
    // and 5 when it has none.
    const int banner = !remaining ? 4 : remaining->mHasIncomingVideo() ? 6 : 5;
    if (links_.shell) links_.shell->setConnectionBannerState(banner);
    else logUnsetLink("CallScreenLinks.shell", "the connection banner's update");
}

std::string CallViewController::callAgentStatus() const {
    const ResponseAgentStatus& words = agentStatus();
    // Hold is tested first and so outranks the rest: an answered outgoing call gives OUT_TALK,
    // IN_HOLD while it is held, and OUT_TALK again afterwards.
    if (mIsHold_) return words.IN_HOLD;
    if (!mConnected_) return words.OUT_RING;
    return mCallType_ == kIncoming ? words.IN_TALK : words.OUT_TALK;
}

std::string CallViewController::agentStatusOfTheRemainingCall() {
    const std::shared_ptr<CallViewController> remaining = controlledScreen();
    return remaining ? remaining->callAgentStatus() : ResponseAgentStatus::shareInstance().NONE;
}

void CallViewController::setMCallid(int32_t callId) {
    mCallid_ = callId;
    // An id set earlier stays registered, so events of the former call are still taken as this
    // screen's.
    noteOwnCall(callId);
}

void CallViewController::noteOwnCall(int32_t callId) {
    // A negative id stands for no call, as when a call could not be placed, and must not enter the
    // sets.
    if (callId < 0) return;
    // The two sets differ in how long they remember: dismissWindow takes an ended call out of
    // liveCalls_ only, so isOwnCall still accepts its late events, while liveCalls_ decides how
    // long a closed screen lingers.
    ownCalls_.insert(callId);
    liveCalls_.insert(callId);
}

bool CallViewController::isOwnCall(int32_t callId) const { return ownCalls_.count(callId) != 0; }

// ---- View loading -------------------------------------------------------------------

void CallViewController::loadView() {
    // The root view comes first, since the lines below and loadDefaultView work on view().
    setView(OVView::make<CallRootView>(frameInit(), std::weak_ptr<CallViewController>(self())));
    view()->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    callIdArray_.clear();
    setAgentStatus(agentStatus().OUT_RING);
    view()->setBackgroundColor(plat::Color::white(1));
    loadDefaultView();
    IsMute_ = false;
    mIsSharing_ = false;
    isMuteAll_ = false;
    isMuteSelf_ = false;
    // Observers are added only after the controls exist and the flags are reset, so a handler
    // doesn't have its changes overwritten by the setup above.
    registerObservers();
    if (context_.store) context_.store->setIsVideoCalling(false);
    // An opener that set the key before the view loaded keeps it when no
    // meeting key is handed over through the defaults.
    if (defaults().has("meetingkeynumber")) mMeetingKey_ = defaults().string("meetingkeynumber");
    isHangup_ = false;
    // With three devices or fewer nothing is chosen here and the engine's own setting stands.
    if (engine().audioDeviceCount() > 3) chooseDefaultAudioDevices();
}

// The first device that records becomes the capture device and the first
// that plays the playback device: their channel counts tell them apart, not
// their place in the list.
void CallViewController::chooseDefaultAudioDevices() {
    const int count = engine().audioDeviceCount();
    int capture = -1, playback = -1;
    // The loop stops as soon as both are found. With a speaker at 0, a microphone at 1 and a
    // headset at 2, capture becomes 1 and playback 0; a headset at 0 would be taken for both.
    for (int index = 0; index < count && (capture < 0 || playback < 0); ++index) {
        const AudioDeviceEntry device = engine().audioDevice(index);
        if (capture < 0 && device.inputChannels > 0) capture = index;
        if (playback < 0 && device.outputChannels > 0) playback = index;
    }
    // When no device records or none plays, the index is still -1 and is raised to 0, so the
    // engine is never handed a negative one.
    engine().setAudioDevices(std::max(capture, 0), std::max(playback, 0));
}

void CallViewController::registerObservers() {
    // The observers hold the screen weakly: a strong capture would keep it alive for as long as it
    // is registered. Each call locks the pointer, so the screen can't go away in the middle of a
    // handler.
    std::weak_ptr<CallViewController> weak = self();
    auto onBus = [&](const std::shared_ptr<int>& token, const char* name,
                     void (CallViewController::*method)(const NotificationEvent&)) {
        Notification::addObserver(token, name, [weak, method](const NotificationEvent& event) {
            if (auto me = weak.lock()) ((*me).*method)(event);
        });
    };
    onBus(observer_->bus, CALL_STATE_DISCONNECTED, &CallViewController::dismissWindow);
    onBus(observer_->bus, CALL_STATE_CONFIRMED, &CallViewController::changeCallStatus);
    onBus(observer_->bus, CALL_STATE_CHANGE, &CallViewController::callStatusChange);
    onBus(observer_->bus, CALL_HOLD_CHANGE, &CallViewController::farSideHoldChanged);
    onBus(observer_->bus, CALL_HELD_FOR_ANOTHER, &CallViewController::heldForAnotherCall);
    routeControlCommands();
    // The list holds weak pointers, so standing in it doesn't keep a screen alive.
    screensInOrder().push_back(weak);
    onBus(observer_->bus, "httpServerSetMicVolume", &CallViewController::setMicVolume);
    onBus(observer_->bus, CALL_TRANSFER_ASKED, &CallViewController::transferAsked);
    onBus(observer_->bus, CALL_TRANSFER_PROGRESS, &CallViewController::transferProgress);
    onBus(observer_->bus, "httpServerMuteOrUnmute", &CallViewController::doMuteOrUnmute);

    // The default centre delivers on the posting thread: the handlers hop to the main queue themselves.
    NotificationCenter& centre = NotificationCenter::defaultCenter();
    auto onDefault = [&](const std::shared_ptr<int>& token, const char* name,
                         void (CallViewController::*method)(const NotificationEvent&)) {
        centre.addObserver(token, name, [weak, method](const NotificationEvent& event) {
            if (auto me = weak.lock()) ((*me).*method)(event);
        });
    };
    // The tokens group the observers by when they are removed: dismissWindow drops only the
    // monitor's, viewDidDisappear drops all three groups of the default centre, and the bus group
    // stays until removeObservers.
    onDefault(observer_->monitor, MONITORCALLSTATE, &CallViewController::doShowRemoteControlAction);
    onDefault(observer_->defaults, ADDMUTILVIDEOCALL, &CallViewController::addVideoCallUser);
    onDefault(observer_->defaults, JOINMEETINGAGAIN, &CallViewController::joinMeetingAgain);
    onDefault(observer_->timeout, TIMEOUTENDPHONE, &CallViewController::hangUpCallId);
    onDefault(observer_->defaults, REMOTECONTROLHANDLE, &CallViewController::remoteControl);
}

// The control interface's hang-up and hold are one screen's: one observer
// for the process chooses the screen once per command. With an observer per
// screen, the first screen's change (its call ended or held) made the next
// screen the one that takes the command, and it took it too.
void CallViewController::routeControlCommands() {
    // Both statics are initialised on the first call only, so later screens pass through here
    // without adding observers. The token belongs to no screen and is not removed with one, so the
    // commands stay routed after the first screen has gone.
    static const auto router = std::make_shared<int>(0);
    static const bool routed = [] {
        Notification::addObserver(router, "httpServerHangUp", [](const NotificationEvent&) {
            if (auto screen = controlledScreen()) screen->hangup();
        });
        Notification::addObserver(router, "httpServerHold", [](const NotificationEvent&) {
            if (auto screen = controlledScreen()) screen->holdStatus();
        });
        Notification::addObserver(router, "httpServerTransferCall", [](const NotificationEvent& event) {
            const plat::Value info = valueOf(event.userInfo);
            const std::string requestId = memberText(info, "transferId").value_or("");
            // A missing number is passed on as an empty optional, which transferCall refuses
            // itself. With no screen to take the command the request is answered here, as not
            // taken and final, so that whoever asked doesn't wait for progress.
            if (auto screen = controlledScreen()) screen->transferCall(memberText(info, "transferNum"), requestId);
            else tellTransferRequest(requestId, false, true, 0, "No call");
        });
        return true;
    }();
    (void)routed;
}

void CallViewController::removeObservers() {
    // Removal goes by the address of the token, so the tokens in observer_ must live at least
    // until this has run. It may run more than once: finish() calls it, and the destructor calls
    // it again.
    Notification::removeObserver(observer_->bus.get());
    NotificationCenter& centre = NotificationCenter::defaultCenter();
    centre.removeObserver(observer_->defaults.get());
    centre.removeObserver(observer_->monitor.get());
    centre.removeObserver(observer_->timeout.get());
}

void CallViewController::viewDidDisappear(bool animated) {
    OVViewController::viewDidDisappear(animated);
    // Sharing stops with the view, even if the call itself goes on for a while.
    if (shareDesktopTimer_) shareDesktopTimer_->invalidate();
    shareDesktopTimer_.reset();
    stopMemberShares();
    callIdArray_.clear();
    if (windowControl_ && windowControl_->window()) windowControl_->window()->close();
    windowControl_.reset();
    if (context_.store) context_.store->setIsVideoCalling(false);
    NotificationCenter& centre = NotificationCenter::defaultCenter();
    // The bus observers are left in place on purpose: a screen whose view has gone must still hear
    // its calls end, because dismissWindow is what empties liveCalls_ and lets the screen finish
    // early.
    centre.removeObserver(observer_->defaults.get());
    centre.removeObserver(observer_->monitor.get());
    centre.removeObserver(observer_->timeout.get());
    clearMeetingDefaults();
    mMeetingKey_.reset();
}

void CallViewController::clearMeetingDefaults() {
    // These keys are shared by the whole process. loadView takes its meeting key from
    // "meetingkeynumber", so a value left behind would turn the next call's screen into one of the
    // old meeting.
    defaults().remove("join_host");
    defaults().remove("origin_host");
    defaults().remove("meetingkeynumber");
    defaults().synchronize();
}

// ---- Call-state events --------------------------------------------------------------------

void CallViewController::callStatusChange(const NotificationEvent& event) {
    CallRecordPtr record = recordOf(event);
    // The bus tells every screen of every call, so each handler first drops the events of calls
    // that are not its own.
    if (!record || !isOwnCall(record->callId())) return;
    if (mMeetingKey_ || defaults().string("StartMeetingKey") == "1") showMeetingCaption();
    // State changes come repeatedly during a call; setupVideoOnce keeps its own guard, so it can
    // be called for each of them.
    setupVideoOnce();
}

void CallViewController::setupVideoOnce() {
    if (isVideo_ || closed_) return;
    // The flag is set before the video test, so the first state change settles the matter. An
    // opener has to call setMHasIncomingVideo before that; a later change brings no video
    // controls.
    isVideo_ = true;
    if (!mHasIncomingVideo_) return;
    createShareDesktop();
    createoOnvifShare();
    createAllUserDetailView();
    if (layoutButton_) layoutButton_->setHidden(false);
    if (layerTextField_) layerTextField_->setHidden(false);
    if (appInfoDict_) {
        // Sharing is marked as on at once, but starts five seconds later. By then the call may be
        // over, so the delayed step checks both that the screen still exists and that it isn't
        // closed.
        mIsShareDesktop_ = true;
        mIsSwitchMainOrDesktop_ = true;
        std::weak_ptr<CallViewController> weak = self();
        plat::dispatchMainAfter(5.0, [weak] {
            if (auto me = weak.lock(); me && !me->closed_) me->desktopSharing();
        });
    }
    // From here on the array holds the screen's own call as a leg, and addVideoCallUser appends
    // others. Without video it isn't filled here, which dismissWindow relies on to close an audio
    // screen at its call's end.
    callIdArray_ = {CallLegEntry::forCall(mCallid_, mCallPhone_)};
    setOwnVideoLabel();
    showNoCameraNotice();
}

void CallViewController::showNoCameraNotice() {
    // The device count covers more than cameras, so it has to exceed kDevicesAfterCameras before a
    // camera can be assumed.
    if (telephony().getCameraCount() > kDevicesAfterCameras || !topBarView_) return;
    LUM_LOG_INFO("video call %d without a camera: the other side gets no picture of this user", mCallid_);
    noCameraTextField_ = label();
    noCameraTextField_->setStringValue(localized("Call.NoCamera"));
    noCameraTextField_->setFont(plat::Font::named("HelveticaNeue", 12));
    noCameraTextField_->setTextColor(plat::Color::rgb255(255, 190, 60));
    noCameraTextField_->sizeToFit();
    if (labelsWantLayer()) noCameraTextField_->setWantsLayer(true);
    noCameraTextField_->setFrameOrigin({20, 120});
    topBarView_->addSubview(noCameraTextField_);
}

void CallViewController::setMCallPhone(std::string number) {
    mCallPhone_ = std::move(number);
    // The number is usually set before the view is loaded; showParty then finds no field and does
    // nothing.
    showParty();
}

std::string CallViewController::partyName() const {
    // The user handed to the screen comes first, then the directory's entry for the number, then
    // the number itself. A placeholder or an entry with an empty name counts as unknown at both
    // steps.
    if (user_ && !user_->placeholder && !user_->name.empty()) return user_->name;
    return mCallPhone_.empty() ? std::string() : partyNameFor(mCallPhone_);
}

void CallViewController::showParty() {
    if (!partyTextField_) return;
    partyTextField_->setStringValue(plainPartyText(partyName()));
    // The field is sized after the text is set, since its size follows the text.
    partyTextField_->sizeToFit();
}

std::string CallViewController::partyNameFor(const std::string& number) const {
    if (!links_.directory) return number;
    const std::optional<CallParty> party = links_.directory->userWithNumber(number);
    return party && !party->placeholder && !party->name.empty() ? party->name : number;
}

void CallViewController::setOwnVideoLabel() {
    if (!context_.store) return;
    if (!links_.directory) return logUnsetLink("CallScreenLinks.directory", "the own video label");
    const std::optional<std::string> own = context_.store->mCallId();
    // With no own number in the store, or no directory entry for it, the engine keeps the label it
    // has.
    if (!own) return;
    const std::optional<CallParty> me = links_.directory->userWithNumber(*own);
    if (!me) return;
    engine().setOwnVideoLabel(preferredLanguage() == "en" ? me->usName : me->name);
}

void CallViewController::changeCallStatus(const NotificationEvent& event) {
    CallRecordPtr record = recordOf(event);
    // This comes before the own-call test because the target's call was placed for another window:
    // its id is not among this screen's calls, and the test would drop the event.
    followTransferTarget(record, true);
    if (!record || !isOwnCall(record->callId())) return;
    // The first answer starts the clock; later confirmations (a leg, a
    // renewed offer) leave it running.
    if (!mConnected_ && !closed_) StartTimer();
    mIsInCall_ = mCallType_ != kIncoming;
    mConnected_ = true;
    // A renewed offer confirms a held call too (its hold, another call's
    // answer): the status is that of the call the control interface takes.
    const std::shared_ptr<CallViewController> controlled = controlledScreen();
    setAgentStatus(controlled ? controlled->callAgentStatus() : callAgentStatus());
    // Queued for each confirmation, not just the first, with the number from the confirmed call's
    // own record.
    queueControlEvent(ResponseMessage::kCallConnected, record->text(CallRecord::kRemotePhone));
    if (context_.store) context_.store->setIsVideoCalling(true);
}

void CallViewController::dismissWindow(const NotificationEvent& event) {
    CallRecordPtr record = recordOf(event);
    // As in changeCallStatus, the transfer's target is followed before foreign calls are dropped.
    // It takes a null record too.
    followTransferTarget(record, false);
    std::set<int32_t> ended;
    if (record) {
        const int32_t callId = record->callId();
        if (!isOwnCall(callId)) return;
        liveCalls_.erase(callId);
    } else {
        // The service ends a call by taking its record away (and reports the
        // end itself), so its disconnect comes without one: it is one of
        // this screen's calls when one of them has left the service's list.
        for (int32_t callId : liveCalls_)
            if (!telephony().getCallInfo(callId)) ended.insert(callId);
        // A disconnect without a record reaches every screen. One whose calls are all still listed
        // has nothing to do with it.
        if (ended.empty()) return;
        for (int32_t callId : ended) liveCalls_.erase(callId);
    }
    const std::string remote = record ? record->text(CallRecord::kRemotePhone) : std::string();
    stopShareDesktop();
    std::erase_if(callIdArray_, [&](const CallLegEntry& leg) {
        // A record names the leg by its number. Without a record, remote is empty and can't match,
        // so the call ids found above are used.
        const bool gone = record ? leg.callphone == remote : ended.count(leg.callId()) != 0;
        // A member that has gone gets no more frames.
        if (auto timer = userDetailShareDesktopTimers_.find(leg.callId());
            gone && timer != userDetailShareDesktopTimers_.end()) {
            if (timer->second) timer->second->invalidate();
            userDetailShareDesktopTimers_.erase(timer);
        }
        return gone;
    });
    // Empty means the last leg has gone, or that this was a call without video, whose array was
    // never filled. While other legs remain the window stays open and only the steps after this
    // block run.
    if (callIdArray_.empty()) {
        stopMemberShares();
        if (mIsOnvif_) {
            engine().stopOnvifVideoStream(mCallid_);
            mIsOnvif_ = false;
        }
        if (context_.store) context_.store->setIsVideoCalling(false);
        StopTimer();
        if (callWindow_) callWindow_->close();
        if (context_.store) context_.store->setWindowSize({kWindowWidth, kWindowHeight});
        NotificationCenter::defaultCenter().post(CLOSEWINDOW);
        NotificationCenter::defaultCenter().removeObserver(observer_->monitor.get());
        clearMeetingDefaults();
        mConnected_ = false;
        // A call the service ended itself was reported by the service.
        if (record) queueControlEvent(ResponseMessage::kCallEnded, remote);
        mMeetingKey_.reset();
        // Must be set before lingerOrFinish below, which returns at once for a screen that isn't
        // closed. It also stops delayed steps, such as the desktop sharing of setupVideoOnce, from
        // acting on an ended call.
        closed_ = true;
    }
    telephony().stopOnvifPreview();
    engine().resetRtspCameras();
    followTheRemainingCall();
    lingerOrFinish();
}

void CallViewController::addVideoCallUser(const NotificationEvent& event) {
    std::optional<CallLegEntry> leg = CallLegEntry::fromUserInfo(event.userInfo);
    if (!leg) {
        LUM_LOG_WARN("An added call leg without a call id and number is ignored");
        return;
    }
    std::weak_ptr<CallViewController> weak = self();
    // The event arrives on the posting thread, so only the parsing happens there. The leg is
    // copied into the block and the screen's own state is touched on the main queue alone.
    plat::runOnMainQueue([weak, leg = *leg] {
        auto me = weak.lock();
        if (!me || me->closed_) return;
        LUM_LOG_INFO("call %d joins the video call screen of call %d", leg.callId(), me->mCallid_);
        me->callIdArray_.push_back(leg);
        // Makes the leg's later events pass isOwnCall, and lets a closed screen wait for this
        // call's end as well.
        me->noteOwnCall(leg.callId());
    });
}

// ---- Closing and lingering -------------------------------------------------------------------

void CallViewController::lingerOrFinish() {
    // Reached after each disconnect this screen takes, so it has to bear repeated calls: an open
    // or finished screen is left alone.
    if (!closed_ || finished_) return;
    if (liveCalls_.empty()) {
        finish();
        return;
    }
    // One timer sets the longest wait and is not restarted. If a screen closes while call 5 is
    // still live, the end of call 5 finishes it at once; if that end never comes, the timer does
    // after kLingerSeconds.
    if (lingerTimer_) return;
    std::weak_ptr<CallViewController> weak = self();
    lingerTimer_ = plat::Timer::scheduled(kLingerSeconds, false, [weak](plat::Timer&) {
        if (auto me = weak.lock()) me->finish();
    });
}

void CallViewController::finish() {
    // The timer and a last disconnect can both lead here; the flag lets only the first through.
    if (finished_) return;
    finished_ = true;
    removeObservers();
    if (lingerTimer_) lingerTimer_->invalidate();
    lingerTimer_.reset();
    stopAnimation();
    if (shareDesktopTimer_) shareDesktopTimer_->invalidate();
    shareDesktopTimer_.reset();
    // The handler is moved to a local and run last: it may give up the final reference to the
    // screen, and must stay valid while it runs. No member may be used after it.
    if (auto handler = std::move(didFinish_)) handler();
}

// ---- The call clock ------------------------------------------------------------------------------

void CallViewController::StartTimer() {
    // timerTick divides by this interval, so it must not be zero when the first tick comes.
    mKeyFrameInterval_ = 1;
    orientationNotifyCount_ = 0;
    std::weak_ptr<CallViewController> weak = self();
    clock_.start([weak] {
        if (auto me = weak.lock()) me->timerTick();
    });
}

void CallViewController::timerTick() {
    clock_.advance();
    const std::string text = clock_.text();
    mShowCamera_ = true;
    // With an interval of 1 the remainder is 0 at every second, so a key frame is asked for on
    // each tick after zero, except while the call is held.
    if (clock_.seconds() > 0 && clock_.seconds() % mKeyFrameInterval_ == 0 && !mIsHold_ && mShowCamera_) {
        engine().requestKeyFrame(mCallid_);
        ++mKeyFrameCount_;
        // The orientation is repeated on up to ten ticks once video has started, then no more
        // until the clock is started or stopped again.
        if (telephony().getVideoStarted(mCallid_) != 0 && orientationNotifyCount_ < 10) {
            sendVideoOrientationMessage("landscape");
            ++orientationNotifyCount_;
        }
        if (mKeyFrameCount_ > 6) mKeyFrameInterval_ = 1;
    }
    setString(text);
    // The clock and the dots write to the same field. If the dots went on, their next step would
    // turn "00:05" into "00:05.".
    stopAnimation();
}

void CallViewController::StopTimer() {
    clock_.stop();
    orientationNotifyCount_ = 0;
    // Puts the field back to zero, so the last call's time doesn't stay on show.
    setString("00:00");
}

void CallViewController::sendVideoOrientationMessage(const std::string& orientation) {
    // Ids 0 to 1000 are passed on; -1, or anything above 1000, is taken for a call that has ended,
    // and is logged and dropped.
    if (mCallid_ < 0 || mCallid_ > 1000) {
        LUM_LOG_RAW(plat::log::Level::Info, "sendVideoOrientationMessage when call ended.");
        return;
    }
    telephony().sendVideoOrientationMessage(mCallid_, orientation);
}

// ---- The status line --------------------------------------------------------------------------------

void CallViewController::startAnimation() {
    // A second start while the dots run is ignored; two timers would add dots at twice the pace,
    // and the first could no longer be stopped.
    if (animationTimer_) return;
    std::weak_ptr<CallViewController> weak = self();
    animationTimer_ = SVTimer::create(
        0.35, true,
        [weak] {
            if (auto me = weak.lock()) me->animationStep();
        },
        plat::DispatchQueue::main());
    animationTimer_->start();
}

void CallViewController::animationStep() {
    if (!statusTextField_) return;
    std::string text = statusTextField_->stringValue();
    // Three dots are cut off before the new one is added, so the text goes round in three steps:
    // "Calling." becomes "Calling..", then "Calling...", then "Calling." again. The dots are read
    // back from the field, so no counter is kept.
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0) text.resize(text.size() - 3);
    setString(text + ".");
}

void CallViewController::stopAnimation() {
    if (animationTimer_) animationTimer_->invalidate();
    // The pointer is cleared too, because isAnimating and the guard in startAnimation go by it.
    animationTimer_.reset();
}

bool CallViewController::isAnimating() const { return animationTimer_ != nullptr; }

void CallViewController::setString(const std::string& text) {
    // The clock may write before the view is loaded; there is no field then, and the text is
    // dropped.
    if (!statusTextField_) return;
    statusTextField_->setStringValue(text);
    statusTextField_->sizeToFit();
}

}  // namespace lumoro
