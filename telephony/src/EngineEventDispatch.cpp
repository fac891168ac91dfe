// Engine events about calls, registration, presence and conference video:
// record updates and default-centre posts on the raising thread, history rows,
// bus notifications and prompts on the main queue.

#include <cstring>
#include <string>

#include "CallCenterState.h"
#include "CallFailureNotice.h"
#include "ProxyTrustNotice.h"
#include "SipEncryption.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "platform/core/UserDefaults.h"
#include "service/control/ResponseMessage.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"
#include "telephony/TelephonyNames.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

namespace {

// Engine values arrive as text. "486" gives 486, while empty, non-numeric or out-of-range text
// gives the fallback; call ids use -1 for that, because 0 can be a real id.
int32_t toInt(const std::string& text, int32_t fallback = 0) {
    try {
        return std::stoi(text);
    } catch (...) {
        return fallback;
    }
}

// A null record is allowed and is posted with null user info, so observers have to expect a
// notification without a call.
void postOnBus(const char* name, const CallRecordPtr& record) {
    Notification::performData(name, CallRecord::userInfoFor(record));
}

// What the main-queue part of an incoming call needs, copied off the event.
struct IncomingCallValues {
    std::string caller, own, callId, headerCardUuid, foundCardUuid, conferenceNumber;
    int32_t video = 0;
    // The number this event took from callEvents; it becomes the record's event mark.
    uint64_t eventMark = 0;
};

// The meeting flag is 1 when the caller's conference number matches the stored meeting key, and 0
// for an ordinary call.
void presentCall(phoneCallCenter& center, const IncomingCallValues& call, int32_t meeting) {
    center.onIncomingCall(call.caller, call.own, call.callId, call.video, meeting);
}

// The user's answer decides what happens to the waiting call. Alternate leaves it ringing, Cancel
// declines it with 486 (busy here), and the default button stops the open meeting first and
// presents the call only after the service has confirmed that.
void askToCloseMeeting(phoneCallCenter& center, const IncomingCallValues& call) {
    auto& impl = TelephonyInternals::of(center);
    auto screens = impl.screens();
    if (!screens) {
        logUnsetLink("TelephonyLinks.screens", "the open-meeting question (the call keeps ringing)");
        return;
    }
    // The answer may come long after the question. A weak pointer lets the centre go in the
    // meantime, and each callback gives up when it is gone.
    std::weak_ptr<phoneCallCenter> weak = center.weak_from_this();
    screens->askToCloseMeeting([weak, call](MeetingCloseChoice choice) {
        auto self = weak.lock();
        if (!self) return;
        auto& state = TelephonyInternals::of(*self);
        if (choice == MeetingCloseChoice::Alternate) {
            LUM_LOG_RAW(plat::log::Level::Info, "alternateButton clicked!");
            return;
        }
        if (choice == MeetingCloseChoice::Cancel) {
            LUM_LOG_RAW(plat::log::Level::Info, "otherButton clicked!");
            self->answerCall(toInt(call.callId, -1), 486);
            return;
        }
        LUM_LOG_RAW(plat::log::Level::Info, "defaultButton clicked!");
        if (!state.context.api) return;
        const std::string key = state.context.defaults->string("meetingkey");
        state.context.api->stopMeeting(key, [weak, call](const plat::Value& reply, const std::optional<RestError>& error) {
            auto center = weak.lock();
            if (!center) return;
            auto& inner = TelephonyInternals::of(*center);
            if (error) {
                LUM_LOG_RAW(plat::log::Level::Error, "stopMeetingKey error = %s", error->message.c_str());
                return;
            }
            // The type is checked before the text is read, because reading a number or null as a
            // string would throw. Only a status of exactly "ok" counts as stopped.
            if (reply.is_object() && reply.value("status", plat::Value()).is_string() &&
                reply.at("status").get<std::string>() == "ok") {
                LUM_LOG_RAW(plat::log::Level::Info, "stopMeetingKey result = %s", plat::writeJson(reply).c_str());
                // Cleared before the call is presented: while it is "1", presentByMeetingRules
                // would ask about the meeting again for the next ordinary call.
                inner.context.defaults->remove("StartMeetingKey");
                inner.context.defaults->synchronize();
                presentCall(*center, call, 0);
                return;
            }
            // Stays empty when the reply carries no text, and the prompt then shows its title
            // alone.
            std::string message;
            if (reply.is_object() && reply.contains("message") && reply.at("message").is_string())
                message = reply.at("message").get<std::string>();
            center->alertMsgWithTitle(LocalizedStringTable::lookup("meeting"), message);
        });
    });
}

// Records the missed call's history row; after the prompt, so the store's
// write does not hold the prompt back.
void saveIncomingHistory(phoneCallCenter& center, const IncomingCallValues& call, const CallRecordPtr& record) {
    auto& impl = TelephonyInternals::of(center);
    if (!impl.context.store) return;
    const int32_t rowId = impl.context.store->saveHistory(CallRecord::kIncoming, call.caller, impl.now(), 0, call.own,
                                                          std::nullopt, call.foundCardUuid, call.headerCardUuid);
    // Keeping the row id on the record lets the end time be written later, and a value other than
    // 0 stops saveHistoryOnce from adding a second row for this call.
    record->set(CallRecord::kRecordId, rowId);
    // The test is against 0 and not for a positive id, since a negative id is the store's ticket
    // for a row it still holds back.
    if (call.video > 0 && rowId != 0) impl.context.store->updateHistoryVideo(rowId, true);
}

// Presents the call by the meeting rules; false when it was declined or is
// waiting for the user's answer about the open meeting.
bool presentByMeetingRules(phoneCallCenter& center, const IncomingCallValues& call) {
    auto& impl = TelephonyInternals::of(center);
    plat::UserDefaults& defaults = *impl.context.defaults;
    const std::string meetingKey = defaults.string("meetingkey");
    // Only a call without a conference number collides with the open meeting; one that carries a
    // number goes on to the key comparison below.
    if (defaults.string("StartMeetingKey") == "1" && call.conferenceNumber.empty()) {
        // During a video call no question is asked: the new call is declined with 486 at once.
        if (impl.context.store && impl.context.store->IsVideoCalling()) {
            center.answerCall(toInt(call.callId, -1), 486);
        } else {
            askToCloseMeeting(center, call);
        }
        return false;
    }
    // The check for an empty key matters: an ordinary call has an empty conference number, which
    // would otherwise equal an unset key and be shown as a meeting.
    if (!meetingKey.empty() && meetingKey == call.conferenceNumber) {
        // The first matching call raises the counter from 0 to 1 and is shown at once. The next
        // makes it 2 and is shown after the delay, which also sets the counter back to 0, so the
        // one after that is immediate again.
        if (++impl.incomingTimes == 1) {
            presentCall(center, call, 1);
        } else {
            onMainAfter(center, impl.timings.meetingPromptDelaySeconds, [call](phoneCallCenter& self) {
                presentCall(self, call, 1);
                TelephonyInternals::of(self).incomingTimes = 0;
            });
        }
    } else {
        presentCall(center, call, 0);
    }
    return true;
}

// The order matters: the record is listed first, so that answering or declining can find the call,
// then the call is presented, and the history row is written last.
void incomingCallOnMain(phoneCallCenter& center, const IncomingCallValues& call) {
    auto& impl = TelephonyInternals::of(center);
    CallRecordPtr record = CallRecord::make({{CallRecord::kCallId, toInt(call.callId, -1)},
                                             {CallRecord::kRemotePhone, call.caller},
                                             {CallRecord::kLocalPhone, call.own},
                                             {CallRecord::kLocalUuid, call.headerCardUuid},
                                             {CallRecord::kRemoteUuid, call.foundCardUuid},
                                             {CallRecord::kSipRealm, impl.realm()},
                                             {CallRecord::kCallType, CallRecord::kIncoming},
                                             {CallRecord::kRecordId, 0},
                                             {CallRecord::kCallState, "init"},
                                             {CallRecord::kHoldState, "NO"}});
    record->setEventMark(call.eventMark);
    impl.appendCall(record);
    // The control event goes out only for a call that was really presented, not for one declined
    // or waiting for the meeting question.
    if (presentByMeetingRules(center, call)) impl.pushControlEvent(ResponseMessage::kIncomingCall, call.caller);
    saveIncomingHistory(center, call, record);
}

// A negative row id is the ticket of a call record the store keeps until it takes writes again.
void saveHistoryOnce(phoneCallCenter::Impl& impl, const CallRecordPtr& record) {
    // Callable on each state change: once the record has an id, whether a row or a negative
    // ticket, nothing more is written.
    if (!record || record->integer(CallRecord::kRecordId, 0) != 0 || !impl.context.store) return;
    const int32_t rowId = impl.context.store->saveHistory(
        static_cast<int32_t>(record->integer(CallRecord::kCallType, CallRecord::kOutgoing)),
        record->text(CallRecord::kRemotePhone), impl.now(), 0, record->text(CallRecord::kLocalPhone), std::nullopt,
        record->text(CallRecord::kRemoteUuid), record->text(CallRecord::kLocalUuid));
    record->set(CallRecord::kRecordId, rowId);
}

// The row tells a video call from a voice call by the call's media as the
// engine last reported it ("1": a video line).
void markHistoryVideo(phoneCallCenter::Impl& impl, const CallRecordPtr& record, const std::string& video) {
    // Without a row there is nothing to mark. The flag is written both ways, so a call reported
    // with video while early and without it when confirmed ends up as a voice call.
    const int64_t rowId = record ? record->integer(CallRecord::kRecordId, 0) : 0;
    if (rowId == 0 || !impl.context.store) return;
    impl.context.store->updateHistoryVideo(static_cast<int32_t>(rowId), video == "1");
}

// One state change of a call as the engine reports it.
struct CallStateReport {
    // Holds its own strings, because the engine's text is used again later on the main queue.
    int32_t callId;
    std::string state, statusCode, statusText;
};

// An outgoing call still listed at its end was not hung up here (a hang-up
// takes the record out first): the far side or the service ended it.
void tellWhyTheCallFailed(phoneCallCenter& center, const CallRecordPtr& record, const CallStateReport& report) {
    // The fallback of -1 matches no call type, so a record without one gives no prompt.
    if (!record || record->integer(CallRecord::kCallType, -1) != CallRecord::kOutgoing) return;
    const std::string number = record->text(CallRecord::kRemotePhone);
    // The person the directory knows under the number, with the number.
    std::string party = number;
    // A known person is shown as "Reception (8001)". A name that is empty or the same as the
    // number is ignored, which avoids "8001 (8001)".
    if (auto directory = TelephonyInternals::of(center).directory())
        if (const auto name = directory->displayNameForNumber(number); name && !name->empty() && *name != number)
            party = *name + " (" + number + ")";
    // noticeFor decides which endings deserve a prompt; with no notice for the status the call
    // ends silently. An unreadable status code is passed as 0.
    const auto notice = call_failure::noticeFor(party, toInt(report.statusCode), report.statusText);
    if (!notice) return;
    LUM_LOG_INFO("the call to %s failed: %s %s", number.c_str(), report.statusCode.c_str(), report.statusText.c_str());
    center.alertMsgWithTitle(notice->title, notice->text);
}

// Main-queue half of a state change. Early and confirmed both make sure of the history row, since
// a call can be confirmed without having been early. A state with no branch here still gets the
// general notification at the end.
void callStateOnMain(phoneCallCenter& center, const CallRecordPtr& record, const CallStateReport& report,
                     const std::string& video) {
    auto& impl = TelephonyInternals::of(center);
    const std::string& state = report.state;
    if (state == "early") {
        saveHistoryOnce(impl, record);
        markHistoryVideo(impl, record, video);
    } else if (state == "confirmed") {
        saveHistoryOnce(impl, record);
        markHistoryVideo(impl, record, video);
        center.dismissNotification();
        impl.inCall = true;
        if (record) {
            // noteCallState has just stored "0" for this state, so the media the engine reported
            // is put on the record here.
            record->set(CallRecord::kHasVideo, video);
            LUM_LOG_RAW(plat::log::Level::Info, "Connection confirmed with remote number%s",
                        record->text(CallRecord::kRemotePhone).c_str());
        }
        postOnBus(CALL_STATE_CONFIRMED, record);
    } else if (state == "disconnected") {
        LUM_LOG_INFO("Call %d disconnected: %s %s", report.callId, report.statusCode.c_str(),
                     report.statusText.c_str());
        impl.isConf = false;
        impl.onSpeaker = false;
        impl.onMute = false;
        if (impl.context.store) {
            // Without a record the call was ended here, which wrote its end time.
            const int32_t rowId = record ? static_cast<int32_t>(record->integer(CallRecord::kRecordId, 0)) : 0;
            // Id 0 means that no row was written, so there is no end time to set; a negative
            // ticket is passed on like a row id.
            if (rowId != 0) impl.context.store->updateHistoryEndTime(rowId, impl.now());
        }
        center.dismissNotification();
        impl.inCall = false;
        postOnBus(CALL_STATE_DISCONNECTED, record);
        tellWhyTheCallFailed(center, record, report);
    }
    // Follows the specific notification, so observers of both hear confirmed or disconnected first
    // and the general change after it.
    postOnBus(CALL_STATE_CHANGE, record);
}


// The state on the call's record; a call that ended leaves the list at
// once, so a later call that reuses the engine's id gets a record of its own.
void noteCallState(phoneCallCenter::Impl& impl, const CallRecordPtr& record, const CallStateReport& report) {
    // Runs on the engine's thread when the record is already listed, or on the main queue through
    // recordMadeAfter. The fields are set before the post, so observers read the new state.
    record->set(CallRecord::kCallState, report.state);
    record->set(CallRecord::kStatusCode, report.statusCode);
    record->set(CallRecord::kStatusMsg, report.statusText);
    record->set(CallRecord::kHasVideo, "0");
    if (report.state == "disconnected") {
        // The call list and the peers change under one lock, which ends with this block. It is
        // released before the post below, so an observer can ask for the list without blocking on
        // it.
        std::lock_guard guard(impl.listMutex);
        std::erase(impl.calls, record);
        const int32_t callId = report.callId;
        std::erase_if(impl.remoteSessionPeers, [callId](const auto& entry) { return entry.first == callId; });
    }
    postDefault(CHANECALLSTATE, CallRecord::userInfoFor(record));
}

// A placed call's first answer can come before the placement has listed
// its record (a registrar refuses a number at once): on the main queue,
// after the placement, the record is there. Only a record made before the
// event counts; an older event with a reused id is not this call's.
CallRecordPtr recordMadeAfter(phoneCallCenter& center, const CallStateReport& report, uint64_t event) {
    // With the event numbered 8, a record marked 7 was started before it and is accepted, and one
    // marked 8 or 9 is refused. An accepted record gets the state update that callState could not
    // make earlier.
    auto& impl = TelephonyInternals::of(center);
    CallRecordPtr record = center.getCallInfo(report.callId);
    if (!record || record->eventMark() >= event) return nullptr;
    LUM_LOG_INFO("Call %d was %s before its record was listed", report.callId, report.state.c_str());
    noteCallState(impl, record, report);
    return record;
}
}  // namespace

namespace dispatch {

void incomingCallNotice(phoneCallCenter& center, const char* const* p) {
    auto& impl = TelephonyInternals::of(center);
    const std::string caller = plat::utf8::repaired(userPart(p[1]));
    const std::optional<std::string> own = impl.context.store ? impl.context.store->mCallId() : std::nullopt;
    // A call that shows the user's own number raises no notification. Without a store the own
    // number is unknown and the notification is shown.
    if (own && caller == *own) return;
    center.showNotification(caller, caller);
}

void incomingCall(phoneCallCenter& center, const char* const* p) {
    auto& impl = TelephonyInternals::of(center);
    IncomingCallValues call;
    // Counted before anything else and also for calls dropped below, so that marks and event
    // numbers stay in the order in which the events came.
    call.eventMark = ++impl.callEvents;
    // Outside text, cut by the engine wherever it was long: valid UTF-8 from here on.
    call.caller = plat::utf8::repaired(userPart(p[0]));
    call.own = plat::utf8::repaired(userPart(p[1]));
    call.callId = p[2];
    call.headerCardUuid = plat::utf8::repaired(p[3]);
    call.video = toInt(p[4]);
    call.conferenceNumber = plat::utf8::repaired(p[7]);
    if (auto directory = impl.directory()) call.foundCardUuid = directory->bizcardUuidForUser(call.caller);
    // Calls the conference server places for its own purposes are its business.
    const std::string purpose = p[5];
    // Dropped only when the caller contains "Lumoro" and a purpose is given that does not begin
    // with "RemoteControl". Such a caller with an empty purpose still rings, and so does any other
    // caller whatever the purpose.
    if (std::strstr(p[0], "Lumoro") && !purpose.empty() && purpose.rfind("RemoteControl", 0) != 0) return;
    // The values are captured by copy, because the engine's array is not to be relied on once this
    // function has returned.
    onMain(center, [call](phoneCallCenter& self) { incomingCallOnMain(self, call); });
}

void callState(phoneCallCenter& center, const char* const* p) {
    auto& impl = TelephonyInternals::of(center);
    const uint64_t event = ++impl.callEvents;
    CallStateReport report{toInt(p[1], -1), p[0], p[2], p[3]};
    // Looked up before noteCallState, which takes an ended call off the list. The pointer is
    // carried to the main queue, where a lookup by id would no longer find the call.
    CallRecordPtr record = center.getCallInfo(report.callId);
    if (record) noteCallState(impl, record, report);
    // When noteState hands back a watcher that is due, it is called on the main queue with the end
    // it belongs to, not on the engine's thread.
    if (auto due = impl.callEnds.noteState(report.callId, report.state, report.statusCode, report.statusText, event))
        onMain(center, [due = std::move(*due)](phoneCallCenter&) { due.watch(due.end); });
    if (impl.isConf) {
        postDefault(CONFCHANGECALLSTATE, userInfoOf({{"callstate", report.state},
                                                     {"statuscode", report.statusCode},
                                                     {"statusmsg", report.statusText}}));
    }
    const std::string video = p[4];
    onMain(center, [record, report, event, video](phoneCallCenter& self) {
        // The second lookup is made only when the first found nothing; by then the placement may
        // have listed its record.
        const CallRecordPtr found = record ? record : recordMadeAfter(self, report, event);
        callStateOnMain(self, found, report, video);
    });
}

void registrationStatus(phoneCallCenter& center, const char* const* p) {
    auto& impl = TelephonyInternals::of(center);
    const int32_t code = toInt(p[0]);
    // Secondary accounts report from 100 on; the rules below are the primary's.
    if (const int account = toInt(p[1]); account >= 100) {
        LUM_LOG_INFO("secondary account %d registration: %d", account - 100 + 1, code);
        {
            std::lock_guard guard(impl.probeMutex);
            impl.secondaryCodes[account] = code;
        }
        postDefault(SECONDARYREGISTRATION, userInfoOf({{"account", account - 100 + 1}, {"code", code}}));
        return;
    }
    const std::string tlsRefusal = p[2] ? p[2] : "";
    // An unregistration's answer is the old agent's goodbye, not news of the current one.
    if (std::strcmp(p[4], "1") != 0)
        postRegistrationState(std::strcmp(p[3], "1") == 0 ? kRegistrationRegistered : kRegistrationUnregistered);
    std::string tlsProxy;
    {
        std::lock_guard guard(impl.probeMutex);
        // Only the first answer since the probe was cleared is kept, so a later one does not
        // replace the result a waiting thread is about to read.
        if (!impl.probeCode) {
            impl.probeCode = code;
            impl.probeTlsRefusal = tlsRefusal;
        }
        tlsProxy = impl.tlsProxy;
    }
    // Signalled after the lock is released, so a woken thread can take the mutex at once.
    impl.probeChanged.notify_all();
    if (!tlsRefusal.empty()) {
        onMain(center, [tlsProxy, tlsRefusal](phoneCallCenter& self) { proxy_trust::tell(self, tlsProxy, tlsRefusal); });
    }
    // The agent is torn down or restarted on the main queue, not inside its own callback: 401
    // (unauthorized) ends it, 408 (request timeout) starts it again.
    if (code == 401) {
        onMain(center, [](phoneCallCenter& self) { self.tearDownSip(); });
    } else if (code == 408) {
        onMain(center, [](phoneCallCenter& self) { self.restartUac(); });
    } else if (code == 200) {
        // A 200 also answers an unregistration, so the code alone does not prove a registration;
        // the encryption step waits for the flag "1".
        const bool inForce = p[3] && std::strcmp(p[3], "1") == 0;
        onMain(center, [inForce](phoneCallCenter& self) {
            auto& state = TelephonyInternals::of(self);
            state.lastRegisterSuccess = state.now();
            proxy_trust::forget(self);
            self.sendMessagesFailedWhileAway();
            if (inForce) sip_encryption::registered(self);
        });
    }
}

void buddyState(phoneCallCenter&, const char* const* p) {
    const std::string user = userPart(p[1]);
    const std::string status = p[2];
    // An event without a user or a status, or with the placeholder "?", is dropped, so observers
    // keep the last status they were told.
    if (user.empty() || status.empty() || status == "?") return;
    postDefault(ACTIVITYSTATUSNOTE, userInfoOf({{"userid", user}, {"userstatus", status}}));
}

void remoteHold(phoneCallCenter& center, const char* const* p) {
    const int32_t callId = toInt(p[0], -1);
    // Any value other than "1" counts as not held. The result goes into the remote hold field,
    // apart from the hold state the record starts with.
    const std::string held = std::strcmp(p[1], "1") == 0 ? "YES" : "NO";
    onMain(center, [callId, held](phoneCallCenter& self) {
        CallRecordPtr record = self.getCallInfo(callId);
        // The call may have ended while this waited for the main queue; then there is nothing to
        // update or announce.
        if (!record) return;
        record->set(CallRecord::kRemoteHoldState, held);
        LUM_LOG_INFO("call %d %s by the other side", callId, held == "YES" ? "held" : "taken off hold");
        postOnBus(CALL_HOLD_CHANGE, record);
    });
}

// The target of a REFER is a SIP address ("<sip:7881000003@example.org>"):
// the number called is its user part.
void transferAsked(phoneCallCenter& center, const char* const* p) {
    const int32_t callId = toInt(p[0], -1);
    std::string target = p[1];
    if (!target.empty() && target.front() == '<') target = target.substr(1, target.find('>') - 1);
    const std::string number = userPart(target.c_str());
    onMain(center, [callId, number, target](phoneCallCenter& self) {
        // Checked on the main queue, right before the question is posted, because the call can end
        // in between. The far side then gets 481, the SIP answer for a call that does not exist.
        if (!self.getCallInfo(callId)) {
            LUM_LOG_WARN("a transfer of call %d, which has ended, to %s is refused", callId, target.c_str());
            self.notifyTransfer(callId, 481);
            return;
        }
        LUM_LOG_INFO("call %d: the other side asks it to be transferred to %s", callId, number.c_str());
        Notification::performData(CALL_TRANSFER_ASKED, userInfoOf({{"callid", callId}, {"number", number}}));
    });
}

// Several answers can arrive for one transfer; the final flag tells observers which one closes it.
// No record is looked up, so progress is posted even when the call itself is already gone.
void transferProgress(phoneCallCenter& center, const char* const* p) {
    const int32_t callId = toInt(p[0], -1);
    const int32_t code = toInt(p[1], 0);
    const std::string reason = p[2];
    const bool final = std::strcmp(p[3], "1") == 0;
    onMain(center, [callId, code, reason, final](phoneCallCenter&) {
        LUM_LOG_INFO("call %d: the transfer is answered %d %s%s", callId, code, reason.c_str(), final ? " (final)" : "");
        Notification::performData(CALL_TRANSFER_PROGRESS, userInfoOf({{"callid", callId},
                                                                      {"code", code},
                                                                      {"reason", reason},
                                                                      {"final", final}}));
    });
}

void upstreamSwitch(phoneCallCenter&, const char* const* p) {
    // The call id is posted as text here, while the transfer notifications carry it as a number
    // under the same key.
    postDefault(JOINMEETINGAGAIN, userInfoOf({{"callid", std::string(p[0])}, {"hangup_type", std::string(p[1])}}));
}

void videoReceiveTimeout(phoneCallCenter&, const char* const* p) {
    LUM_LOG_RAW(plat::log::Level::Info, "onVideoReceiveTimeout:call_id=%s,value1=%s", p[0], p[1]);
    // The key is "call_id" here, not "callid" as in the notifications above, and its value is
    // text. The second engine value goes to the log only.
    postDefault(TIMEOUTENDPHONE, userInfoOf({{"call_id", std::string(p[0])}}));
}

}  // namespace dispatch

}  // namespace lumoro
