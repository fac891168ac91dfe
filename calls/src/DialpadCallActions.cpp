// The dial pad's four call actions: the number from the field, the digit
// map's account, the open-meeting question, peer-to-peer audio, and the
// placement with its call window.

#include "CallScreenSupport.h"
#include "calls/CallLegEntry.h"
#include "calls/CallScreenNames.h"
#include "calls/CallViewController.h"
#include "calls/DialpadNumber.h"
#include "calls/DialpadView.h"
#include "calls/KeypadNumberField.h"
#include "foundation/Notification.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "service/control/ResponseMessage.h"
#include "service/control/ResponseMessageQueue.h"
#include "service/lumRestfulAPI.h"
#include "sipengine/engine/UserAgent.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "uikit/screens/BlockAlert.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

using callscreen::localized;

namespace {

constexpr int32_t kOutgoingVoiceEvent = 102;
constexpr size_t kMostLiveCalls = 5;
constexpr int kCamerasBeforeChooser = 6;

bool beginsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The three-button question as a sheet: Confirm, an untitled one, Cancel.
void askWithAlert(std::function<void(MeetingCloseChoice)> answer) {
    auto alert = BlockAlert::alertWithMessageText(
        localized("meeting"), localized("Do you have a meeting that is not closed, closed and exhaled?"),
        [answer](long code) {
            answer(code == 1000 ? MeetingCloseChoice::Confirm
                                : code == 1001 ? MeetingCloseChoice::Alternate : MeetingCloseChoice::Cancel);
        });
    alert->addButtonWithTitle(localized("Confirm"));
    alert->addButtonWithTitle("");
    alert->addButtonWithTitle(localized("Cancel"));
    alert->show();
}

// Peer-to-peer audio as the called user's client parameters allow it: on
// when the entry of the platform the user signed in on last names it at all.
bool peerAllowsPeerToPeer(const plat::Value& reply) {
    if (!reply.is_object() || reply.value("status", std::string()) != "ok") return false;
    const plat::Value platform = reply.contains("lastlogin_platform") ? reply.at("lastlogin_platform") : plat::Value();
    const plat::Value* chosen = nullptr;
    if (reply.contains("results") && reply.at("results").is_array())
        for (const plat::Value& entry : reply.at("results"))
            if (entry.is_object() && entry.contains("platform") && entry.at("platform") == platform) chosen = &entry;
    return chosen && chosen->contains("audio_support_p2p");
}

}  // namespace

std::optional<std::string> DialpadView::takeNumber(const char* consoleLine) {
    LUM_LOG_INFO("%s", consoleLine);
    failureTextField_->setStringValue(std::string());
    const std::string text = phoneNumber_->stringValue();
    if (text.empty()) {
        // The last number only comes back into the field; a second press calls it.
        const std::optional<std::string> last = context_.store ? context_.store->getLastCallNumber() : std::nullopt;
        if (last && !last->empty()) phoneNumber_->setStringValue(*last);
        return std::nullopt;
    }
    return dialpadNumberFromText(text);
}

// ---- The four actions ---------------------------------------------------------------------

void DialpadView::actionVoiceCall() {
    const std::optional<std::string> number = takeNumber("voice call...");
    if (!number) return;
    chooseDigitMapAccount(*number);
    std::weak_ptr<DialpadView> weak = self();
    const std::string dialled = *number;
    if (meetingStillOpen([weak, dialled] {
            if (auto me = weak.lock()) me->place(Placement::Voice, dialled);
        }))
        return;
    settlePeerToPeerAndCall(*number);
}

void DialpadView::actionVideoCall() {
    const std::optional<std::string> number = takeNumber("video call...");
    if (!number) return;
    std::weak_ptr<DialpadView> weak = self();
    const std::string dialled = *number;
    if (meetingStillOpen([weak, dialled] {
            if (auto me = weak.lock()) me->place(Placement::Video, dialled);
        }))
        return;
    if (context_.store && context_.store->IsVideoCalling()) {
        addToRunningVideoCall(*number);
        return;
    }
    makeVideoCall(*number);
}

void DialpadView::makeVideoCall(const std::string& number) {
    LUM_LOG_INFO("makeVideoCall:(NSString *)phoneNumber");
    const int cameras = context_.telephony ? context_.telephony->getCameraCount() : 0;
    if (cameras >= kCamerasBeforeChooser) {
        if (dialpad_.chooseCamera) return dialpad_.chooseCamera(number);
        LUM_LOG_INFO("%d cameras and no camera chooser: the call uses the current camera", cameras);
    }
    place(Placement::Video, number);
}

void DialpadView::actionMonitorCall() {
    const std::optional<std::string> number = takeNumber("monitor call...");
    if (!number) return;
    std::weak_ptr<DialpadView> weak = self();
    const std::string dialled = *number;
    auto monitor = [weak, dialled] {
        if (auto me = weak.lock()) me->place(Placement::Monitor, dialled);
    };
    if (meetingStillOpen(monitor)) return;
    monitor();
}

void DialpadView::actionDesktopShare() {
    const std::optional<std::string> number = takeNumber("Desktop Share...");
    if (!number) return;
    std::weak_ptr<DialpadView> weak = self();
    const std::string dialled = *number;
    auto picker = [weak, dialled] {
        auto me = weak.lock();
        if (!me) return;
        if (me->dialpad_.shareDesktop) me->dialpad_.shareDesktop(dialled);
        else LUM_LOG_INFO("No desktop-share picker for %s", dialled.c_str());
    };
    if (meetingStillOpen(picker)) return;
    picker();
}

// ---- Steps ------------------------------------------------------------------------------------

void DialpadView::chooseDigitMapAccount(const std::string& number) {
    if (!context_.store) return;
    phoneCallCenter* telephony = context_.telephony;
    const int32_t index = digitMapIndexForNumber(
        number, context_.store->org_digitmapDict(), [telephony](const std::string& n, const std::string& pattern) {
            return telephony ? telephony->isPhoneNumberMatchPattern(n, pattern) : 0;
        });
    context_.store->setDigitmapNum(index);
}

bool DialpadView::meetingStillOpen(std::function<void()> afterClosing) {
    if (!context_.defaults || context_.defaults->string("StartMeetingKey") != "1") return false;
    std::weak_ptr<DialpadView> weak = self();
    auto answer = [weak, afterClosing](MeetingCloseChoice choice) {
        auto me = weak.lock();
        if (!me) return;
        switch (choice) {
            case MeetingCloseChoice::Confirm:
                LUM_LOG_INFO("defaultButton clicked!");
                me->closeMeeting(afterClosing);
                break;
            case MeetingCloseChoice::Alternate: LUM_LOG_INFO("alternateButton clicked!"); break;
            case MeetingCloseChoice::Cancel: LUM_LOG_INFO("otherButton clicked!"); break;
        }
    };
    if (dialpad_.askToCloseMeeting) dialpad_.askToCloseMeeting(answer);
    else askWithAlert(answer);
    return true;
}

void DialpadView::closeMeeting(std::function<void()> afterClosing) {
    if (!context_.api) return;
    std::weak_ptr<DialpadView> weak = self();
    context_.api->stopMeeting(context_.defaults->string("meetingkey"),
                              [weak, afterClosing](const plat::Value& reply, const std::optional<RestError>& error) {
                                  auto me = weak.lock();
                                  if (!me) return;
                                  if (error) {
                                      LUM_LOG_INFO("stopMeetingKey error = %s", error->message.c_str());
                                      return;
                                  }
                                  LUM_LOG_INFO("stopMeetingKey result = %s", plat::writeJson(reply).c_str());
                                  me->context_.defaults->remove("StartMeetingKey");
                                  me->context_.defaults->synchronize();
                                  if (reply.is_object() && reply.value("status", std::string()) == "ok")
                                      afterClosing();
                              });
}

void DialpadView::settlePeerToPeerAndCall(std::string number) {
    const bool considered = (beginsWith(number, "788") || number.size() == 4) && context_.store &&
                            context_.store->is_support_p2p() != 0 && context_.api;
    if (!considered) {
        set_aud_support_p2p(0);
        place(Placement::Voice, number);
        return;
    }
    if (number.size() == 4)
        if (const std::optional<CallParty> party = partyFor(number)) number = party->userId;
    std::weak_ptr<DialpadView> weak = self();
    context_.api->getParams(number, [weak, number](const plat::Value& reply, const std::optional<RestError>&) {
        set_aud_support_p2p(peerAllowsPeerToPeer(reply) ? 1 : 0);
        plat::dispatchMain([weak, number] {
            if (auto me = weak.lock()) me->place(Placement::Voice, number);
        });
    });
}

void DialpadView::addToRunningVideoCall(const std::string& number) {
    if (!context_.telephony || context_.telephony->getSessionCount() >= int(kMostLiveCalls)) return;
    const int32_t callId = context_.telephony->makecallWithNumber(number);
    if (callId < 0) return;
    mCallId_ = callId;
    NotificationCenter::defaultCenter().post(ADDMUTILVIDEOCALL, {}, CallLegEntry::forCall(callId, number).toUserInfo());
}

std::optional<CallParty> DialpadView::partyFor(const std::string& number) const {
    if (!links_.directory) return std::nullopt;
    return links_.directory->userWithNumber(number);
}

void DialpadView::place(Placement kind, const std::string& number) {
    if (!context_.telephony) return;
    const bool video = kind != Placement::Voice;
    const bool monitor = kind == Placement::Monitor;
    // The window of this placement, once made: a retry's id goes to it.
    auto windowSlot = std::make_shared<std::weak_ptr<CallWindow>>();
    std::weak_ptr<DialpadView> weak = self();
    phoneCallCenter::RetryReport retried = [weak, windowSlot, number](int32_t callId) {
        std::shared_ptr<CallWindow> window = windowSlot->lock();
        if (auto me = weak.lock()) me->takeRetriedCall(number, callId, window);
        else if (window && callId >= 0) window->callViewController()->setMCallid(callId);
    };
    const int32_t callId = context_.telephony->call(number, video, monitor, monitor, retried);
    const bool retrying = callId < 0 && phoneCallCenter::retriesFailedCall(number, video);
    mCallId_ = callId;
    if (callId < 0 && !retrying) {
        showPlacementFailure(number);
        return;
    }
    if (kind == Placement::Voice && context_.controlEvents)
        context_.controlEvents->push(ResponseMessage(kOutgoingVoiceEvent, number, 0));
    lastCallWindow_ = CallWindow::make(partyFor(number), context_, links_, dialpad_.environment);
    *windowSlot = lastCallWindow_;
    CallViewController& screen = *lastCallWindow_->callViewController();
    screen.setMCallType(CallViewController::kOutgoing);
    screen.setMCallPhone(number);
    screen.setMCallid(callId);
    screen.setMHasIncomingVideo(video);
    if (!monitor) screen.setMMeetingKey(std::nullopt);
    // Audio calls are centred; presentForCall leaves video calls where they are.
    lastCallWindow_->presentForCall(video);
    Notification::performData(WHATSUP_UPDATE);
}

void DialpadView::takeRetriedCall(const std::string& number, int32_t callId,
                                  const std::shared_ptr<CallWindow>& window) {
    const bool waiting = window && window->isVisible() && window->callViewController()->mCallid() < 0;
    if (callId >= 0) {
        mCallId_ = callId;
        if (waiting) {
            window->callViewController()->setMCallid(callId);
        } else if (context_.telephony) {
            // Its window was closed meanwhile: the call would run with none.
            LUM_LOG_INFO("The window of the call to %s has closed: the second attempt ends", number.c_str());
            context_.telephony->endCall(callId, false);
        }
        return;
    }
    if (waiting) window->callViewController()->doExitCall();
    showPlacementFailure(number);
}

void DialpadView::showPlacementFailure(const std::string& number) {
    LUM_LOG_WARN("The call to %s could not be placed", number.c_str());
    failureTextField_->setStringValue(localized("Dialpad.CallFailed"));
    Notification::performData(WHATSUP_UPDATE);
}

}  // namespace lumoro
