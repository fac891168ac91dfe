// Calls and meeting joins started through the control interface. All of it
// runs on the main thread.

#include "ControlValues.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "service/control/ControlReply.h"
#include "service/control/ControlScreens.h"
#include "service/control/ControlTelephony.h"
#include "service/control/LumoroConnection.h"
#include "service/control/ResponseMessageQueue.h"
#include "service/MeetingResolution.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"

namespace lumoro {

using namespace control;

// Turns a number or a meeting key into an outgoing call and, once the call has an id, a call
// window. A plain call answers its request directly, while a meeting join first asks the web
// service for the join host and reports through logs, alerts and the window. A guest join takes a
// longer route: it fetches a temporary account, starts the login chain with it, and keeps the
// meeting in guestJoin_ until both the delay has passed and the SIP setup is done. Both meeting
// routes end in placeMeetingCall, and their callbacks hold a shared pointer to the connection so
// it outlives the requests.
std::string LumoroConnection::actionVoiceCall(const std::string& number) {
    LUM_LOG_RAW(plat::log::Level::Info, "voice call...");
    if (number.empty()) return createJsonResponse(kHeaderFailure, "Provision is null", 0);
    // Pushed before the call is tried, so the queue holds this entry even for a call that then
    // fails to start.
    ResponseMessageQueue::shareInstance().push(ResponseMessage(ResponseMessage::kOutgoingCall, number, 0));
    // Without a telephony service (a bare interface, as in the benchmark's
    // serve mode) the call fails as one that did not start.
    if (!context_.telephony) LUM_LOG_ERROR("no telephony service to place the call to %s", number.c_str());
    int32_t callId = context_.telephony ? context_.telephony->call(number, false, false, false)
                                        : ControlTelephony::kCallFailed;
    if (callId == ControlTelephony::kCallFailed) {
        // No call to show: a window for it would sit there with nothing to end.
        LUM_LOG_ERROR("the call to %s did not start", number.c_str());
        return createJsonResponse(kHeaderFailure, "Fail", 0);
    }
    CallWindowSetup setup;
    setup.number = number;
    setup.callId = callId;
    setup.centred = true;
    // The window is optional: without screens the call still runs and the request is answered with
    // success.
    if (context_.screens) context_.screens->openCallWindow(setup);
    return createJsonResponse(kHeaderSuccess, "Success", 0);
}

// Returns nothing, so callers can't tell whether the call started; a failure shows up only in the
// log. The guest route passes an empty hostId, the signed-in route passes the join host itself.
void LumoroConnection::placeMeetingCall(const std::string& joinHost, const std::string& meetingKey,
                                        const std::string& hostId) {
    if (!context_.telephony) LUM_LOG_ERROR("no telephony service to join the meeting at %s", joinHost.c_str());
    // A missing telephony service yields the same kCallFailed value as a refused call, so the
    // single test below covers both and no window opens for either.
    int32_t callId = context_.telephony
                         ? context_.telephony->callConference(joinHost, true, false, false, meetingKey)
                         : ControlTelephony::kCallFailed;
    if (callId == ControlTelephony::kCallFailed) {
        LUM_LOG_ERROR("the meeting call to %s did not start", joinHost.c_str());
    } else {
        CallWindowSetup setup;
        setup.number = joinHost;
        setup.callId = callId;
        setup.hasVideo = true;
        setup.meetingKey = meetingKey;
        setup.meetingHostId = hostId;
        if (context_.screens) context_.screens->openCallWindow(setup);
    }
    // Sent on both paths, after a started call and after a failed one.
    Notification::performData(WHATSUP_UPDATE);
}

// The temporary mark is set before the request because the login started from its reply reads it:
// sipReply then skips saving the account row and opening the main window. It stays set once a
// guest account has arrived, until login() clears it for an ordinary sign-in.
void LumoroConnection::doJoinMeetingKey(const std::string& meetingKey) {
    context_.store->setIsTemporaryLogin(true);
    auto self = shared_from_this();
    context_.api->getTemporaryUserWithMeetingKey(meetingKey, [self, meetingKey](const plat::Value& reply,
                                                                                const auto& error) {
        // No guest account came: the next sign-in is the user's own.
        const auto noGuest = [&self] {
            if (self->context_.store) self->context_.store->setIsTemporaryLogin(false);
        };
        if (error) {
            LUM_LOG_RAW(plat::log::Level::Error, "%s", error->message.c_str());
            noGuest();
            return;
        }
        if (!statusIsOk(reply)) {
            std::string code = textAt(reply, "code");
            // The two codes only choose a log line. Whatever the code, a refused request takes the
            // temporary mark back and ends here without an alert.
            if (code == "512") LUM_LOG_RAW(plat::log::Level::Info, "meeting_key  is need.");
            if (code == "2") LUM_LOG_RAW(plat::log::Level::Info, "meeting no available.");
            noGuest();
            return;
        }
        const plat::Value& results = reply.value("results", plat::Value::object());
        // Pending before the login starts: a login that fails at once drops it.
        self->guestJoin_ = PendingGuestJoin{meetingKey};
        // If the account name or password comes out empty, fetchDomainAndLogin drops the pending
        // join at once, and the timer started next then finds nothing to dial.
        self->fetchDomainAndLogin(textAt(results, "lumoro_id"), textAt(results, "password"));
        // The timer runs alongside the login rather than after it. Dividing by 1000.0 keeps
        // fractions of a second: a count of 1500 gives 1.5.
        plat::dispatchMainAfter(self->context_.timings.guestJoinDelay.count() / 1000.0,
                                [self, meetingKey] { self->guestJoinDelayPassed(meetingKey); });
    });
}

void LumoroConnection::guestJoinDelayPassed(const std::string& meetingKey) {
    // A timer can't be called back once started, so it has to prove it still matters. If a join of
    // meeting B replaced a join of meeting A, A's timer finds B's key here and leaves B waiting
    // for its own delay.
    if (!guestJoin_ || guestJoin_->meetingKey != meetingKey) return;
    guestJoin_->delayPassed = true;
    dialGuestJoinWhenReady();
}

// Called by getMobileCodecs at the end of each login's SIP setup. For an ordinary login no guest
// join is pending and this does nothing.
void LumoroConnection::guestLoginSetUp() {
    if (!guestJoin_) return;
    guestJoin_->sipSetUp = true;
    dialGuestJoinWhenReady();
}

// Forgets the pending meeting so that neither a late timer nor a later login can dial it. Harmless
// to call with nothing pending, which lets the login chain call it on its failure paths without
// asking whether a guest is signing in.
void LumoroConnection::dropGuestJoin(const char* why) {
    if (!guestJoin_) return;
    LUM_LOG_ERROR("the guest join of meeting %s is dropped: %s", guestJoin_->meetingKey.c_str(), why);
    guestJoin_.reset();
}

void LumoroConnection::dialGuestJoinWhenReady() {
    // A meeting call before the SIP engine runs with the guest account would
    // dial without an own number.
    if (!guestJoin_ || !guestJoin_->delayPassed || !guestJoin_->sipSetUp) return;
    // The key is copied out first because reset() destroys the string it lives in. Resetting
    // before the request also means a join is dialled once, even if either event arrives again.
    std::string meetingKey = guestJoin_->meetingKey;
    guestJoin_.reset();
    fetchAndDialMeeting(meetingKey);
}

// The guest's last step. Failures here are only logged or end silently, unlike
// actionJoinMeetingKey, which shows the service's message.
void LumoroConnection::fetchAndDialMeeting(const std::string& meetingKey) {
    auto self = shared_from_this();
    context_.api->getJoinMeetingInfo(meetingKey, [self, meetingKey](const plat::Value& info, const auto& infoError) {
        if (infoError) {
            LUM_LOG_RAW(plat::log::Level::Error, "createMeetingKey error = %s", infoError->message.c_str());
            return;
        }
        LUM_LOG_RAW(plat::log::Level::Info, "createMeetingKey result = %s", logText(info).c_str());
        if (!statusIsOk(info)) return;
        std::string joinHost = textAt(info.value("results", plat::Value::object()), "join_host");
        self->placeMeetingCall(joinHost, meetingKey, "");
    });
}

void LumoroConnection::actionJoinMeetingKey(const std::string& meetingKey) {
    plat::UserDefaults& defaults = context_.defaults ? *context_.defaults : plat::UserDefaults::standard();
    // The text "1" under this key blocks the join before any request is made; the user only gets
    // the alert.
    if (defaults.string("StartMeetingKey") == "1") {
        alertMsgWithTitle(LocalizedStringTable::lookup("meeting"), "会议已开启");
        return;
    }
    LUM_LOG_RAW(plat::log::Level::Info, "actionJoinMeetingKey");
    auto self = shared_from_this();
    context_.api->getJoinMeetingInfo(meetingKey, [self, meetingKey](const plat::Value& reply, const auto& error) {
        if (error) {
            LUM_LOG_RAW(plat::log::Level::Error, "getJoinMeetingInfo error = %s", error->message.c_str());
            return;
        }
        LUM_LOG_RAW(plat::log::Level::Info, "getJoinMeetingInfo result = %s", logText(reply).c_str());
        if (!statusIsOk(reply)) {
            self->alertMsgWithTitle(LocalizedStringTable::lookup("meeting"), textAt(reply, "message"));
            return;
        }
        const plat::Value& results = reply.value("results", plat::Value::object());
        std::string joinHost = textAt(results, "join_host");
        std::string originHost = textAt(results, "origin_host");
        CaptureSize size = captureSizeForResolution(textAt(results, "resolution"));
        std::string ownNumber = self->context_.store->getCallId().value_or("");
        // Tells the service who is joining. The call below doesn't wait for the answer, and an
        // error is only logged, so a failed update doesn't stop the join.
        self->context_.api->updateJoinMeetingInfo(
            meetingKey, "join", ownNumber, [](const plat::Value& result, const auto& updateError) {
                if (updateError) {
                    LUM_LOG_RAW(plat::log::Level::Error, "%s", updateError->message.c_str());
                } else {
                    LUM_LOG_RAW(plat::log::Level::Info, "updateJoinMeetingInfo join results = %s",
                                logText(result).c_str());
                }
            });
        // The capture size follows the meeting's resolution and has to be set before
        // placeMeetingCall, so that the video call starts with it.
        if (self->context_.telephony) self->context_.telephony->videoSetSettings(size.width, size.height, 0, 0);
        LUM_LOG_RAW(plat::log::Level::Info, "join_host: %s", joinHost.c_str());
        self->placeMeetingCall(joinHost, meetingKey, joinHost);
        plat::UserDefaults& defaults =
            self->context_.defaults ? *self->context_.defaults : plat::UserDefaults::standard();
        // Written after the call attempt whatever its result, since placeMeetingCall reports none.
        // The same meeting key goes under two names, so a change to one must consider the other.
        defaults.set("meetingkey", meetingKey);
        defaults.set("meetingkeynumber", meetingKey);
        defaults.set("origin_host", originHost);
        defaults.set("join_host", joinHost);
        defaults.synchronize();
    });
}

}  // namespace lumoro
