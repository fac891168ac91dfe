/*
 * Runs the prompt that rings for an incoming call or invitation, from building its panel to
 * opening a CallWindow for an answered call. make() builds the view and subscribes to the
 * notifications; show() then brings it on screen. Buttons, keys, remote commands and the delayed
 * meeting answer all lead to answer() or doDeclinePhone(), where acted_ lets the first decision
 * through and drops later ones. The end of the call takes the same latch in callEnded(), while
 * closed_ makes the closing itself happen once. Part of answering runs on a later turn of the main
 * queue, so the prompt has to live until then.
 */
#include "calls/ConfirmIncomingCallViewController.h"

#include <cmath>

#include "CallScreenSupport.h"
#include "calls/CallLegEntry.h"
#include "calls/CallScreenNames.h"
#include "calls/CallViewController.h"
#include "calls/OutgoingCallActions.h"
#include "calls/PlainPartyText.h"
#include "foundation/Notification.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Event.h"
#include "service/control/ResponseAgentStatus.h"
#include "service/lumRestfulAPI.h"
#include "sipengine/engine/UserAgent.h"
#include "store/sqlBase.h"
#include "telephony/CallRecord.h"
#include "telephony/TelephonyNames.h"
#include "telephony/RemoteControlSenders.h"
#include "telephony/phoneCallCenter.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/images/OVImageUtils.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {
namespace {

using callscreen::image;
using callscreen::localized;
using callscreen::recordOf;
using State = OVImageButton::State;

// The panel: Return answers, Escape declines.
class PromptPanel : public OVView {
public:
    PromptPanel(plat::Rect frame, std::function<void()> answer, std::function<void()> decline)
        : OVView(frame), answer_(std::move(answer)), decline_(std::move(decline)) {}
    // Without this the panel could not become first responder, which show() makes it so that keys
    // reach keyDown().
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const plat::Event& e) override {
        if (e.keyCode == plat::KeyCode::Return || e.keyCode == plat::KeyCode::KeypadEnter) return answer_();
        if (e.keyCode == plat::KeyCode::Escape) return decline_();
        // Other keys go on to the base view.
        OVView::keyDown(e);
    }

private:
    // Both have to be set, since keyDown() calls them unchecked and an empty std::function throws.
    std::function<void()> answer_, decline_;
};

// Hover, pressed and both selected states share one picture, so a button takes just two image
// names.
std::shared_ptr<OVImageButton> promptButton(plat::Rect frame, const std::string& normal, const std::string& pressed) {
    auto button = OVView::make<OVImageButton>(frame);
    button->setBackgroundImage(image(normal), State::Normal);
    for (State s : {State::Hover, State::Pressed, State::Selected, State::SelectedHover})
        button->setBackgroundImage(image(pressed), s);
    return button;
}

// The texts start right of the avatar and keep the panel's edge margin, the
// avatar's 10 points, on the right: a text too wide for that is set smaller,
// down to kSmallestFontSize, and then cut.
constexpr double kTextX = 65;
constexpr double kEdgeMargin = 10;
constexpr double kSmallestFontSize = 11;

// Narrows the text in half-point steps, measuring again after each. A field at 13 points may go
// through 12.5, 12 and 11.5 to 11; there the next step, 10.5, would fall below the minimum and the
// loop ends. A text that fits at once keeps its font.
void fitLine(OVTextField& field, double maxWidth) {
    plat::Font font = field.font();
    field.sizeToFit();
    while (field.frame().size.width > maxWidth && font.pointSize() - 0.5 >= kSmallestFontSize) {
        font = plat::Font::named(font.name(), font.pointSize() - 0.5);
        field.setFont(font);
        field.sizeToFit();
    }
    // Still too wide at the smallest size: the frame is cut to the limit and keeps its height.
    if (field.frame().size.width > maxWidth) field.setFrameSize({maxWidth, field.frame().size.height});
}

}  // namespace

// The agent status falls back to the shared instance, so the rest of the class uses it without a
// null check. Telephony, store and api get no such fallback and are tested where they are used.
// With no user callPhone_ stays empty, which also rules out the peer-to-peer lookup in answer().
ConfirmIncomingCallViewController::ConfirmIncomingCallViewController(
    Setup setup, CallScreenContext context, CallScreenLinks links, std::shared_ptr<CallWindowEnvironment> environment)
    : setup_(std::move(setup)),
      context_(context),
      links_(std::move(links)),
      environment_(environment ? std::move(environment) : CallWindowEnvironment::standard()) {
    if (!context_.agentStatus) context_.agentStatus = &ResponseAgentStatus::shareInstance();
    if (setup_.user) callPhone_ = setup_.user->userId;
}

std::shared_ptr<ConfirmIncomingCallViewController> ConfirmIncomingCallViewController::make(
    Setup setup, CallScreenContext context, CallScreenLinks links, std::shared_ptr<CallWindowEnvironment> environment) {
    std::shared_ptr<ConfirmIncomingCallViewController> prompt(
        new ConfirmIncomingCallViewController(std::move(setup), context, std::move(links), std::move(environment)));
    // Loading and observing wait until the shared pointer exists: both call weak_from_this(),
    // which inside the constructor would give an empty pointer and leave every handler dead.
    prompt->loadView();
    prompt->observe();
    // With a meeting key the prompt answers itself with video after half a second. If the user has
    // answered or declined by then, acted_ turns this into a no-op; if the prompt is gone, the
    // weak pointer does.
    if (prompt->setup_.hasMeetingKey) {
        std::weak_ptr<ConfirmIncomingCallViewController> weak = prompt;
        plat::dispatchMainAfter(0.5, [weak] {
            if (auto me = weak.lock()) me->doanswervideo();
        });
    }
    return prompt;
}

ConfirmIncomingCallViewController::~ConfirmIncomingCallViewController() {
    Notification::removeObserver(busToken_.get());
    NotificationCenter::defaultCenter().removeObserver(defaultToken_.get());
}

void ConfirmIncomingCallViewController::loadView() {
    plat::Rect screen = environment_->mainScreenFrame();
    // A provisional place, with the window's origin 20 points in from the far edges of the screen.
    // show() sets the real frame.
    window_ = std::make_shared<plat::BorderlessWindow>(
        plat::Rect(std::round(screen.size.width - 20), std::round(screen.size.height - 20), kWidth, kHeight));
    window_->setTitle(localized("App.Name"));
    window_->setCanBecomeKey(true);
    std::weak_ptr<ConfirmIncomingCallViewController> weak = weak_from_this();
    // Wraps a method as a callback that holds the prompt weakly. The prompt owns the window, the
    // window its panel and the panel these callbacks, so a strong pointer here would close a cycle
    // and the prompt would never be freed.
    auto act = [weak](void (ConfirmIncomingCallViewController::*method)()) {
        return [weak, method] {
            if (auto me = weak.lock()) ((*me).*method)();
        };
    };
    // Decides the layout and what Return does: a video ring has three buttons and Return answers
    // with video, a voice ring has two and Return answers with voice.
    const bool video = setup_.hasVideo;
    auto panel = OVView::make<PromptPanel>(plat::Rect(0, 0, kWidth, kHeight),
                                           act(video ? &ConfirmIncomingCallViewController::doanswervideo
                                                     : &ConfirmIncomingCallViewController::doanswer),
                                           act(&ConfirmIncomingCallViewController::doDeclinePhone));
    panel->setBackgroundColor(plat::Color::rgb255(67, 67, 67, 0.5));
    window_->setContentView(panel);

    headImageView_ = std::make_shared<plat::ImageView>(plat::Rect(10, 75, 50, 50));
    // Stands in until loadPicture() delivers, and stays if it fetches nothing.
    headImageView_->setImage(image("Contact_Icon1"));
    panel->addSubview(headImageView_);
    loadPicture();

    usernameTextField_ = callscreen::label();
    usernameTextField_->setStringValue(setup_.user ? plainPartyText(setup_.user->name) : std::string("Anony User"));
    usernameTextField_->setFont(plat::Font::named("HelveticaNeue-Light", 18));
    usernameTextField_->setTextColor(plat::Color::white(1));
    // The text may use the panel's width less 75 points, 65 before it and 10 after. The font has
    // to be set before this, as fitLine() starts from the field's current size.
    fitLine(*usernameTextField_, kWidth - kTextX - kEdgeMargin);
    usernameTextField_->setFrameOrigin({kTextX, 100});
    panel->addSubview(usernameTextField_);

    if (!video) {
        // The old status is read before "In_Ring" overwrites it, so that closePrompt() can put it
        // back for a voice invitation. A video ring leaves the status alone and statusBeforeRing_
        // unset.
        statusBeforeRing_ = context_.agentStatus->getCurrentStatus();
        context_.agentStatus->setMCurrentStatus("In_Ring");
    }
    statusTextField_ = callscreen::label();
    const bool conf = setup_.isConf;
    statusTextField_->setStringValue(localized(video ? (conf ? "is inviting you for a video conf..."
                                                             : "is inviting you for a video chat...")
                                                     : (conf ? "is inviting you for a voice conf..."
                                                             : "is inviting you for a voice chat...")));
    statusTextField_->setFont(plat::Font::named("HelveticaNeue-Light", 13));
    statusTextField_->setTextColor(plat::Color::white(1));
    fitLine(*statusTextField_, kWidth - kTextX - kEdgeMargin);
    statusTextField_->setFrameOrigin({kTextX, 80});
    panel->addSubview(statusTextField_);

    auto pressed = [weak](void (ConfirmIncomingCallViewController::*method)()) {
        // Same weak hold as above, in the form a button's press handler takes.
        return [weak, method](OVImageButton&) {
            if (auto me = weak.lock()) ((*me).*method)();
        };
    };
    // Three buttons of 70 start at 10, 90 and 170, so 10 points lie between them. The two voice
    // buttons are 90 wide, each 20 points from its edge of the panel.
    rejectButton_ = promptButton(video ? plat::Rect(10, 20, 70, 40) : plat::Rect(20, 20, 90, 40),
                                 "bg_btn_incoming_reject_nor", "bg_btn_incoming_reject_pressed");
    rejectButton_->addPressHandler(pressed(&ConfirmIncomingCallViewController::doDeclinePhone));
    panel->addSubview(rejectButton_);
    if (video) {
        answervoiceButton_ = promptButton(plat::Rect(90, 20, 70, 40), "bg_btn_incoming_voice_nor",
                                          "bg_btn_incoming_voice_pressed");
        answervoiceButton_->addPressHandler(pressed(&ConfirmIncomingCallViewController::doanswer));
        panel->addSubview(answervoiceButton_);
        answerButton_ = promptButton(plat::Rect(170, 20, 70, 40), "bg_btn_incoming_video_nor",
                                     "bg_btn_incoming_video_pressed");
        answerButton_->addPressHandler(pressed(&ConfirmIncomingCallViewController::doanswervideo));
    } else {
        answerButton_ = promptButton(plat::Rect(kWidth - 110, 20, 90, 40), "bg_btn_incoming_voice_nor",
                                     "bg_btn_incoming_voice_pressed");
        answerButton_->addPressHandler(pressed(&ConfirmIncomingCallViewController::doanswer));
    }
    panel->addSubview(answerButton_);
}

// Does nothing for an unknown caller or a placeholder user, who keep the default icon.
void ConfirmIncomingCallViewController::loadPicture() {
    if (!setup_.user || setup_.user->placeholder) return;
    if (!links_.directory) return logUnsetLink("CallScreenLinks.directory", "the caller's picture");
    std::weak_ptr<ConfirmIncomingCallViewController> weak = weak_from_this();
    links_.directory->fetchPicture(*setup_.user, [weak](plat::ImagePtr picture) {
        // The view is touched on the main queue only, and the prompt is looked up there, since it
        // may have gone while the picture was being fetched. A null picture brings the default
        // icon back.
        plat::runOnMainQueue([weak, picture] {
            auto me = weak.lock();
            if (!me) return;
            plat::ImagePtr shown = picture ? OVImageUtils::roundedImageNew(picture, picture->size()) : nullptr;
            me->headImageView_->setImage(shown ? shown : image("Contact_Icon1"));
        });
    });
}

// The handlers hold the prompt weakly, so a subscription does not keep it alive. The tokens belong
// to two different centres, and the destructor has to remove each from its own.
void ConfirmIncomingCallViewController::observe() {
    std::weak_ptr<ConfirmIncomingCallViewController> weak = weak_from_this();
    Notification::addObserver(busToken_, "httpServerAnswerCall", [weak](const NotificationEvent&) {
        if (auto me = weak.lock()) me->doanswer();
    });
    Notification::addObserver(busToken_, CALL_STATE_DISCONNECTED, [weak](const NotificationEvent& event) {
        if (auto me = weak.lock()) me->callEnded(event);
    });
    NotificationCenter::defaultCenter().addObserver(defaultToken_, REMOTECONTROLHANDLE,
                                                    [weak](const NotificationEvent& event) {
                                                        if (auto me = weak.lock()) me->remoteControl(event);
                                                    });
}

void ConfirmIncomingCallViewController::show() {
    // A prompt that was answered, declined or ended before it was shown stays hidden.
    if (closed_) return;
    // Above every other window, the call windows of this and other programs included.
    window_->setStaysOnTop(true);
    window_->makeKeyAndOrderFront();
    // Gives the panel the keyboard, so Return and Escape work without a click first.
    window_->makeFirstResponder(window_->contentView());
    plat::Rect screen = environment_->mainScreenFrame();
    // Centred, unless that lies over one of the call windows: then beside them.
    const plat::Rect centred(std::round(screen.origin.x + (screen.size.width - kWidth) / 2),
                             std::round(screen.origin.y + (screen.size.height - kHeight) / 2), kWidth, kHeight);
    window_->setFrame(CallWindow::besideOpenCallWindows(centred, screen));
    level_ = CallWindow::kOpenerLevel;
}

// An id that is empty, not a number or too large for stoi gives -1 instead of an exception: "42"
// gives 42, "" gives -1.
int32_t ConfirmIncomingCallViewController::callIdNumber() const {
    try {
        return std::stoi(setup_.callId);
    } catch (...) {
        return -1;
    }
}

// Only the end of this prompt's own call closes it: another call ending
// (a second ringing call, a call in progress) leaves it open.
void ConfirmIncomingCallViewController::callEnded(const NotificationEvent& event) {
    if (closed_ || setup_.isConf) return;  // an invitation waits for its own answer
    // An event that carries a record is matched by call id. One without a record counts as this
    // call's end only if telephony no longer knows the id; with no telephony to ask, the prompt
    // stays open.
    if (CallRecordPtr record = recordOf(event)) {
        if (record->callId() != callIdNumber()) return;
    } else if (!context_.telephony || context_.telephony->getCallInfo(callIdNumber())) {
        return;
    }
    // Its call is gone, so nothing is left to decline: the engine may have
    // given the id to a newer call already, which a 486 sent now would end.
    if (acted_) return;
    // Taken before closing, so a late click or remote command can no longer answer or decline the
    // ended call.
    acted_ = true;
    context_.agentStatus->setMCurrentStatus(CallViewController::agentStatusOfTheRemainingCall());
    closePrompt();
}

void ConfirmIncomingCallViewController::closePrompt() {
    // Several paths can lead here for one prompt, such as a decline after the window has closed;
    // the first does the work.
    if (closed_) return;
    closed_ = true;
    // Unless something else set the status meanwhile (a call screen, the control interface).
    if (setup_.isConf && statusBeforeRing_ && context_.agentStatus->getCurrentStatus() == "In_Ring")
        context_.agentStatus->setMCurrentStatus(*statusBeforeRing_);
    window_->orderOut();
    window_->close();
}

void ConfirmIncomingCallViewController::doanswer() { answer(false); }
void ConfirmIncomingCallViewController::doanswervideo() {
    Notification::performData(WHATSUP_UPDATE);
    answer(true);
}

// Handles every kind of answer. An invitation closes and runs its accept callback, with withVideo
// playing no part. A call is answered through telephony on a later main-queue turn, while this
// method goes on to settle peer-to-peer audio and to choose between a new window and the running
// video call.
void ConfirmIncomingCallViewController::answer(bool withVideo) {
    if (acted_) return;
    acted_ = true;
    if (setup_.isConf) {
        closePrompt();
        if (setup_.accept) setup_.accept();
        return;
    }
    // Read now and captured by value, so the deferred block and the added leg use the same id.
    const int32_t id = callIdNumber();
    const bool joinsRunningVideoCall = withVideo && context_.store && context_.store->IsVideoCalling();
    // With two cameras or more (the devices but the last four) the first one takes the call.
    if (withVideo && !joinsRunningVideoCall && context_.telephony &&
        context_.telephony->getCameraCount() >= OutgoingCallActions::kManyCameras)
        context_.telephony->setVideoDevice(0);
    // A call of its own (not a further leg of the running video call, nor a
    // stream of the joined meeting) holds the calls that are up, so their
    // parties do not hear this one.
    const bool holdsOthers = !joinsRunningVideoCall && !setup_.hasMeetingKey;
    std::weak_ptr<ConfirmIncomingCallViewController> weak = weak_from_this();
    // The weak hold means that the owner has to keep the prompt until this block has run: once it
    // is gone, the block returns without answering.
    plat::dispatchMain([weak, id, withVideo, holdsOthers] {
        auto me = weak.lock();
        if (!me) return;
        me->closePrompt();
        if (!me->context_.telephony) return;
        // The other calls are held before this one is answered, so there is no moment in which
        // their parties hear it.
        if (holdsOthers) me->context_.telephony->holdOtherCalls(id);
        me->context_.telephony->answerCall(id, 200, withVideo);
        // The call's row now says answered: the lists read it again.
        Notification::performData(WHATSUP_UPDATE);
    });
    // Asked for voice calls alone, and only with a number to ask about, a store that turns
    // peer-to-peer on and an api to ask through. In every other case the setting is switched off
    // below, so a value left by an earlier call does not carry over.
    if (!withVideo && !callPhone_.empty() && context_.store && context_.store->is_support_p2p() != 0 && context_.api) {
        settlePeerToPeerThenOpen();
        return;
    }
    set_aud_support_p2p(0);
    if (joinsRunningVideoCall) {
        // The running call screen takes the call as a further leg; no window opens.
        NotificationCenter::defaultCenter().post(ADDMUTILVIDEOCALL, {},
                                                 CallLegEntry::forCall(id, callPhone_).toUserInfo());
        return;
    }
    openCallWindow(withVideo);
}

// Audio peer-to-peer as the caller's client parameters allow it. The answer
// goes first, with the setting as it stood; the window opens once the reply
// is in. The prompt is held until then: its owner may let it go once closed.
void ConfirmIncomingCallViewController::settlePeerToPeerThenOpen() {
    auto self = shared_from_this();
    context_.api->getParams(callPhone_, [self](const plat::Value& reply, const std::optional<RestError>& error) {
        // An error counts as a refusal and the reply is then not read. The window opens either
        // way, so a failed lookup costs peer-to-peer audio but not the call screen.
        const bool allowed = !error && peerAllowsPeerToPeer(reply);
        set_aud_support_p2p(allowed ? 1 : 0);
        LUM_LOG_INFO("peer-to-peer audio is %s for the answered call of %s", allowed ? "on" : "off",
                     self->callPhone_.c_str());
        // Queued after the setting is stored, so the call screen opens with the final value in
        // place.
        plat::dispatchMain([self] { self->openCallWindow(false); });
    });
}

void ConfirmIncomingCallViewController::openCallWindow(bool withVideo) {
    openedCallWindow_ = CallWindow::make(setup_.user, context_, links_, environment_);
    // CallWindow::make() always installs a controller, so the dereference holds. The call's number
    // has to be set before presentForCall(), which logs it.
    auto& screen = *openedCallWindow_->callViewController();
    screen.setMCallType(0);
    screen.setMCallPhone(callPhone_);
    screen.setMCallid(callIdNumber());
    screen.setMHasIncomingVideo(withVideo);
    openedCallWindow_->presentForCall(withVideo);
}

void ConfirmIncomingCallViewController::doDeclinePhone() {
    if (acted_) return;
    acted_ = true;
    // An invitation has no ringing call to refuse: it just closes, accept is not called, and
    // closePrompt() restores the earlier status.
    if (setup_.isConf) return closePrompt();
    // A second call declined leaves the first's status.
    context_.agentStatus->setMCurrentStatus(CallViewController::agentStatusOfTheRemainingCall());
    closePrompt();
    // 486 is SIP's "Busy Here". The disconnect that follows finds acted_ set and changes nothing
    // more.
    if (context_.telephony) context_.telephony->answerCall(callIdNumber(), 486);
}

// Lets a remote command decline or answer the ringing call, once its sender has passed the check.
// An absent sender is checked as an empty name, and without telephony every command is dropped.
void ConfirmIncomingCallViewController::remoteControl(const NotificationEvent& event) {
    plat::Value info = callscreen::valueOf(event.userInfo);
    auto type = callscreen::memberText(info, "handle_type");
    LUM_LOG_RAW(plat::log::Level::Info, "remoteControl = %s", plat::writeJson(info).c_str());
    const std::string sender = callscreen::memberText(info, kRemoteControlSenderKey).value_or("");
    if (!context_.telephony || !maySteerUsersCalls(*context_.telephony, sender)) {
        LUM_LOG_WARN("A remote-control command from \"%s\", who may not steer this user's calls, is dropped",
                     sender.c_str());
        return;
    }
    std::weak_ptr<ConfirmIncomingCallViewController> weak = weak_from_this();
    // A missing or different handle_type matches neither branch and is ignored. The work moves to
    // the main queue, where the prompt may already be gone.
    if (type == "remote_control_hangup_call")
        plat::dispatchMain([weak] {
            if (auto me = weak.lock()) me->doDeclinePhone();
        });
    else if (type == "remote_control_answer")
        plat::dispatchMain([weak] {
            // A remote answer is a voice answer, even when the call rings with video.
            if (auto me = weak.lock()) me->doanswer();
        });
}

}  // namespace lumoro
