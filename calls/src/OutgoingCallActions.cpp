#include "calls/OutgoingCallActions.h"

#include "CallScreenSupport.h"
#include "calls/CallLegEntry.h"
#include "calls/CallScreenNames.h"
#include "calls/CallViewController.h"
#include "foundation/Notification.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "service/lumRestfulAPI.h"
#include "sipengine/engine/UserAgent.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "uikit/screens/BlockAlert.h"

namespace lumoro {

using callscreen::localized;

namespace {

bool numberBeginsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The three-button question as a sheet: Confirm, an untitled one, Cancel.
void askToCloseMeetingWithAlert(std::function<void(MeetingCloseChoice)> answer) {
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

bool replySaysOk(const plat::Value& reply) {
    return reply.is_object() && reply.contains("status") && reply.at("status").is_string() &&
           reply.at("status").get<std::string>() == "ok";
}

}  // namespace

bool peerAllowsPeerToPeer(const plat::Value& reply) {
    if (!replySaysOk(reply)) return false;
    const plat::Value platform = reply.contains("lastlogin_platform") ? reply.at("lastlogin_platform") : plat::Value();
    const plat::Value* chosen = nullptr;
    if (reply.contains("results") && reply.at("results").is_array())
        for (const plat::Value& entry : reply.at("results"))
            if (entry.is_object() && entry.contains("platform") && entry.at("platform") == platform) chosen = &entry;
    return chosen && chosen->contains("audio_support_p2p");
}

std::shared_ptr<OutgoingCallActions> OutgoingCallActions::make(CallScreenContext context, CallScreenLinks links,
                                                               Rules rules, Hooks hooks) {
    return std::make_shared<OutgoingCallActions>(context, std::move(links), rules, std::move(hooks));
}

OutgoingCallActions::OutgoingCallActions(CallScreenContext context, CallScreenLinks links, Rules rules, Hooks hooks)
    : context_(context), links_(std::move(links)), rules_(rules), hooks_(std::move(hooks)) {}

// ---- The four actions -------------------------------------------------------------------

void OutgoingCallActions::voiceCall(const std::string& number) {
    std::weak_ptr<OutgoingCallActions> weak = weak_from_this();
    if (meetingStillOpen([weak, number] {
            if (auto me = weak.lock()) me->place(Kind::Voice, number);
        }))
        return;
    settlePeerToPeerAndCall(number);
}

void OutgoingCallActions::videoCall(const std::string& number) {
    std::weak_ptr<OutgoingCallActions> weak = weak_from_this();
    if (meetingStillOpen([weak, number] {
            if (auto me = weak.lock()) me->place(Kind::Video, number);
        }))
        return;
    if (context_.store && context_.store->IsVideoCalling()) {
        addToRunningVideoCall(number);
        return;
    }
    if (hooks_.makeVideoCall) hooks_.makeVideoCall(number);
    else videoCallWithCameras(number);
}

void OutgoingCallActions::videoCallWithCameras(const std::string& number) {
    LUM_LOG_INFO("makeVideoCall");
    if (context_.telephony && context_.telephony->getCameraCount() >= kManyCameras)
        context_.telephony->setVideoDevice(0);
    place(Kind::Video, number);
}

void OutgoingCallActions::monitorCall(const std::string& number) {
    std::weak_ptr<OutgoingCallActions> weak = weak_from_this();
    auto monitor = [weak, number] {
        if (auto me = weak.lock()) me->place(Kind::Monitor, number);
    };
    if (meetingStillOpen(monitor)) return;
    monitor();
}

void OutgoingCallActions::desktopShare(const std::string& number) {
    std::weak_ptr<OutgoingCallActions> weak = weak_from_this();
    auto picker = [weak, number] {
        auto me = weak.lock();
        if (!me) return;
        if (me->hooks_.shareDesktop) me->hooks_.shareDesktop(number);
        else LUM_LOG_INFO("No desktop-share picker for %s", number.c_str());
    };
    if (meetingStillOpen(picker)) return;
    picker();
}

// ---- Steps ------------------------------------------------------------------------------------

bool OutgoingCallActions::meetingStillOpen(std::function<void()> afterClosing) {
    if (!context_.defaults || context_.defaults->string("StartMeetingKey") != "1") return false;
    std::weak_ptr<OutgoingCallActions> weak = weak_from_this();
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
    if (hooks_.askToCloseMeeting) hooks_.askToCloseMeeting(answer);
    else askToCloseMeetingWithAlert(answer);
    return true;
}

void OutgoingCallActions::closeMeeting(std::function<void()> afterClosing) {
    if (!context_.api) {
        LUM_LOG_WARN("No service to stop the open meeting: the call is not placed");
        return;
    }
    std::weak_ptr<OutgoingCallActions> weak = weak_from_this();
    context_.api->stopMeeting(
        context_.defaults->string("meetingkey"),
        [weak, afterClosing](const plat::Value& reply, const std::optional<RestError>& error) {
            auto me = weak.lock();
            if (!me) return;
            if (error) {
                LUM_LOG_INFO("stopMeetingKey error = %s", error->message.c_str());
                return;
            }
            LUM_LOG_INFO("stopMeetingKey result = %s", plat::writeJson(reply).c_str());
            const bool stopped = replySaysOk(reply);
            if (stopped || me->rules_.forgetMeetingOnAnyStopReply) {
                me->context_.defaults->remove("StartMeetingKey");
                me->context_.defaults->synchronize();
            }
            if (stopped) afterClosing();
        });
}

void OutgoingCallActions::settlePeerToPeerAndCall(std::string number) {
    const bool considered = (numberBeginsWith(number, "788") || number.size() == 4) && context_.store &&
                            context_.store->is_support_p2p() != 0 && context_.api;
    if (!considered) {
        if (rules_.peerToPeerOffUnlessAllowed) set_aud_support_p2p(0);
        place(Kind::Voice, number);
        return;
    }
    if (hooks_.peerToPeerNumber) number = hooks_.peerToPeerNumber(number);
    std::weak_ptr<OutgoingCallActions> weak = weak_from_this();
    const bool offUnlessAllowed = rules_.peerToPeerOffUnlessAllowed;
    context_.api->getParams(number, [weak, number, offUnlessAllowed](const plat::Value& reply,
                                                                     const std::optional<RestError>& error) {
        if (!error && replySaysOk(reply)) set_aud_support_p2p(peerAllowsPeerToPeer(reply) ? 1 : 0);
        else if (offUnlessAllowed) set_aud_support_p2p(0);
        else LUM_LOG_INFO("No client parameters for %s: peer-to-peer audio stays as it was", number.c_str());
        // Called on a later turn, after this completion returned.
        plat::dispatchMain([weak, number] {
            if (auto me = weak.lock()) me->place(Kind::Voice, number);
        });
    });
}

std::optional<int32_t> OutgoingCallActions::addToRunningVideoCall(const std::string& number) {
    if (!context_.telephony || context_.telephony->getSessionCount() >= int(kMostLiveCalls)) return std::nullopt;
    const int32_t callId = context_.telephony->makecallWithNumber(number);
    if (callId < 0) return std::nullopt;
    if (hooks_.placed) hooks_.placed(Kind::Video, number, callId);
    NotificationCenter::defaultCenter().post(ADDMUTILVIDEOCALL, {}, CallLegEntry::forCall(callId, number).toUserInfo());
    return callId;
}

void OutgoingCallActions::place(Kind kind, const std::string& number) {
    if (!context_.telephony) return;
    const bool video = kind != Kind::Voice;
    const bool monitor = kind == Kind::Monitor;
    // The window of this placement, once made: a retry's id goes to it.
    auto windowSlot = std::make_shared<std::weak_ptr<CallWindow>>();
    std::weak_ptr<OutgoingCallActions> weak = weak_from_this();
    phoneCallCenter::RetryReport retried = [weak, windowSlot, kind, number](int32_t callId) {
        std::shared_ptr<CallWindow> window = windowSlot->lock();
        if (auto me = weak.lock()) me->takeRetriedCall(kind, number, callId, window);
        else if (window && callId >= 0) window->callViewController()->setMCallid(callId);
    };
    const int32_t callId = context_.telephony->call(number, video, monitor, monitor, retried);
    const bool retrying = callId < 0 && phoneCallCenter::retriesFailedCall(number, video);
    if (hooks_.placed) hooks_.placed(kind, number, callId);
    if (callId < 0 && !retrying) {
        reportFailure(number);
        return;
    }
    if (hooks_.banner) {
        hooks_.banner(3);
        hooks_.banner(video ? 6 : 5);
    }
    if (hooks_.opening) hooks_.opening(kind, number);
    std::optional<CallParty> party = hooks_.party ? hooks_.party(kind, number) : std::nullopt;
    lastCallWindow_ = CallWindow::make(std::move(party), context_, links_, hooks_.environment);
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

void OutgoingCallActions::takeRetriedCall(Kind, const std::string& number, int32_t callId,
                                          const std::shared_ptr<CallWindow>& window) {
    const bool waiting = window && window->isVisible() && window->callViewController()->mCallid() < 0;
    if (callId >= 0) {
        if (hooks_.retried) hooks_.retried(number, callId);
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
    reportFailure(number);
}

void OutgoingCallActions::reportFailure(const std::string& number) {
    LUM_LOG_WARN("The call to %s could not be placed", number.c_str());
    if (hooks_.failed) hooks_.failed(number);
    Notification::performData(WHATSUP_UPDATE);
}

}  // namespace lumoro
