// A call once it exists: the incoming-call prompt, answering and declining,
// hold, hanging up (with the control interface's ended-call event), calls
// into conferences, the direct video call, and the codec order.

#include <algorithm>

#include "CallCenterState.h"
#include "platform/core/Log.h"
#include "service/control/ResponseMessage.h"
#include "sipengine/engine/CallControl.h"
#include "sipengine/engine/Codecs.h"
#include "sipengine/engine/EngineEvents.h"
#include "store/sqlBase.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

void phoneCallCenter::onIncomingCall(const std::string& remoteNumber, const std::string&, const std::string& callId,
                                     int32_t hasVideo, int32_t hasMeeting) {
    LUM_LOG_RAW(plat::log::Level::Info, "onIncomingCall:%s", remoteNumber.c_str());
    const IncomingCallPrompt prompt{remoteNumber, callId, hasVideo, hasMeeting != 0, hasMeeting == 0};
    // On the main thread the prompt opens at once.
    std::weak_ptr<phoneCallCenter> weak = weak_from_this();
    // From another thread the block runs later, so it carries its own copy of the prompt and holds
    // the service weakly: if the service is gone by then, nothing is shown.
    plat::runOnMainQueue([weak, prompt] {
        auto self = weak.lock();
        if (!self) return;
        if (auto screens = TelephonyInternals::of(*self).screens()) {
            screens->showIncomingCallPrompt(prompt);
        } else {
            logUnsetLink("TelephonyLinks.screens", "the prompt of incoming call " + prompt.callId);
        }
    });
}

// A 200 keeps the record in the list and marks it answered, in memory and in the history row. Any
// other code takes the record out of the list first. The engine is told last in both cases, so the
// state it may report on is already up to date.
void phoneCallCenter::answerCall(int32_t callId, int32_t responseCode, bool hasVideo) {
    CallRecordPtr record = getCallInfo(callId);
    if (responseCode == 200) {
        if (record) {
            record->set(CallRecord::kCallType, CallRecord::kAnswered);
            if (impl_->context.store)
                impl_->context.store->updatehistoryCallType(
                    static_cast<int32_t>(record->integer(CallRecord::kRecordId, 0)), CallRecord::kAnswered);
        }
    } else {
        impl_->noteEndedHere(impl_->takeCall(callId));
        removeCallInfo(callId);
    }
    answercall(callId, responseCode, hasVideo);
}

// Toggles the hold and answers the new state: 1 for held, 0 for taken up. Only a record whose
// state is exactly "NO" is put on hold; a call without a record, or with any other text there, is
// taken up.
int32_t phoneCallCenter::doHoldUnhold(int32_t callId) {
    CallRecordPtr record = getCallInfo(callId);
    if (record && record->text(CallRecord::kHoldState) == "NO") {
        hold(callId);
        record->set(CallRecord::kHoldState, "YES");
        return 1;
    }
    // The others are held before this call is taken up, so that two calls don't have live audio at
    // once.
    if (record) holdOtherCalls(callId);
    unhold(callId);
    if (record) record->set(CallRecord::kHoldState, "NO");
    return 0;
}

void phoneCallCenter::holdOtherCalls(int32_t takenCallId) {
    // Works in two passes: the records are picked under the lock, then held and announced after it
    // is released. The engine call and the notification's observers can therefore reach code that
    // takes listMutex without a deadlock.
    std::vector<CallRecordPtr> up;
    {
        std::lock_guard guard(impl_->listMutex);
        for (const CallRecordPtr& record : impl_->calls) {
            if (record->callId() == takenCallId || record->callId() < 0) continue;
            // With call 5 taken, call 6 confirmed and not held, and call 7 still ringing, only
            // call 6 is put on hold.
            if (record->text(CallRecord::kCallState) != "confirmed") continue;
            if (record->text(CallRecord::kHoldState) == "YES") continue;
            up.push_back(record);
        }
    }
    for (const CallRecordPtr& record : up) {
        LUM_LOG_INFO("call %d is held: call %d is taken", record->callId(), takenCallId);
        hold(record->callId());
        record->set(CallRecord::kHoldState, "YES");
        Notification::performData(CALL_HELD_FOR_ANOTHER, CallRecord::userInfoFor(record));
    }
}

// A negative id stands for the first call in the list. The record leaves the list, and the control
// event goes out with its remote number, before the engine is asked to hang up. For a given id the
// hang-up is sent even when no record is found.
void phoneCallCenter::endCall(int32_t callId, bool hasVideo) {
    impl_->inCall = false;
    threadCheck();
    if (callId < 0) {
        if (CallRecordPtr first = impl_->takeFirstCall()) {
            impl_->noteEndedHere(first);
            const int32_t firstId = first->callId();
            // A record may itself carry a negative id; it is then dropped from the list without a
            // hang-up or a control event.
            if (firstId >= 0) {
                const std::string remote = first->text(CallRecord::kRemotePhone);
                LUM_LOG_RAW(plat::log::Level::Info, "hangup call with call: %s", remote.c_str());
                impl_->pushControlEvent(ResponseMessage::kCallEnded, remote);
                hangcall(firstId, hasVideo);
            }
            impl_->forgetRemoteSessionPeer(firstId);
        }
    } else {
        if (CallRecordPtr record = impl_->takeCall(callId)) {
            impl_->noteEndedHere(record);
            impl_->pushControlEvent(ResponseMessage::kCallEnded, record->text(CallRecord::kRemotePhone));
        }
        hangcall(callId, hasVideo);
    }
    removeCallInfo(callId);
    impl_->onSpeaker = false;
    impl_->onMute = false;
}

// Differs from the shorter overload in that it removes the call's video view, can hang up with a
// reason header, puts the codec order back at the end and pushes no control event.
void phoneCallCenter::endCall(int32_t callId, bool hasVideo, bool hasTransfer) {
    LUM_LOG_RAW(plat::log::Level::Info, "damn end");
    impl_->inCall = false;
    removeVideoView(callId);
    threadCheck();
    if (callId < 0) {
        if (CallRecordPtr first = impl_->takeFirstCall()) {
            impl_->noteEndedHere(first);
            const int32_t firstId = first->callId();
            if (firstId >= 0) {
                LUM_LOG_RAW(plat::log::Level::Info, "hangup call with call: %s",
                            first->text(CallRecord::kRemotePhone).c_str());
                hangcall(firstId, hasVideo);
            }
            impl_->forgetRemoteSessionPeer(firstId);
        }
    } else {
        impl_->noteEndedHere(impl_->takeCall(callId));
        if (hasTransfer) {
            hangcallwithheader(callId, hasVideo, "X-Reason", "SIP;cause=200;text=\"Switch Call\"");
        } else {
            hangcall(callId, hasVideo);
        }
    }
    removeCallInfo(callId);
    impl_->onSpeaker = false;
    impl_->onMute = false;
    setServerCodec();
}

void phoneCallCenter::setServerCodec() {
    if (!impl_->context.store) return;
    const std::vector<lumMobileCodec> codecs = impl_->context.store->mMobileCodecArray();
    // Leaves before resetcodec, so an empty stored list keeps the engine's present codec order
    // instead of clearing it.
    if (codecs.empty()) return;
    resetcodec();
    for (const lumMobileCodec& codec : codecs) setcodec(codec.codec.c_str(), codec.priority);
}

int32_t phoneCallCenter::callConference(const std::string& number, const plat::Value&) {
    std::string dialled = number;
    // Each space becomes a plus sign: "12 34" is dialled as "12+34".
    std::replace(dialled.begin(), dialled.end(), ' ', '+');
    const std::string own = impl_->ownNumber();
    enableIce(false);
    return makecall(dialled.c_str(), own.c_str(), impl_->realm().c_str(), 0, 0);
}

// To be read before a call is placed and then passed to watchCallEnd. With a mark of 12, a refusal
// that arrives as event 13 before the watch starts is still found.
uint64_t phoneCallCenter::callEventMark() const { return impl_->callEvents.load(); }

void phoneCallCenter::watchCallEnd(
    int32_t callId, uint64_t sinceMark,
    std::function<void(const std::string& statusCode, const std::string& statusText, bool answered)> ended,
    std::function<void()> answered) {
    // Without `ended` no watch is made at all, so `answered` isn't told either.
    if (!ended) return;
    auto tell = [ended](const CallEnd& end) { ended(end.statusCode, end.statusText, end.answered); };
    const CallEndWatches::Start start = impl_->callEnds.watch(callId, sinceMark, tell, answered);
    // What has already happened is queued on the main queue instead of being called from here. The
    // answer is queued ahead of the end, so the caller hears them in the order they occurred.
    if (start.answered && answered) onMain(*this, [answered](phoneCallCenter&) { answered(); });
    if (start.ended) onMain(*this, [tell, end = *start.ended](phoneCallCenter&) { tell(end); });
}

int32_t phoneCallCenter::videoCallConference(const std::string& number) {
    std::string dialled = number;
    std::replace(dialled.begin(), dialled.end(), ' ', '+');
    const std::string own = impl_->ownNumber();
    enableIce(false);
    return makecall(dialled.c_str(), own.c_str(), impl_->realm().c_str(), 1, -1);
}

int32_t phoneCallCenter::makecallWithNumber(const std::string& number) {
    // Read before the engine is asked: its thread may raise the call's first events before the id
    // is returned, and a later reading would count them as an earlier call's.
    const uint64_t eventMark = impl_->callEvents.load();
    // The qualified name reaches the free function; unqualified, it would find this method and
    // call it again without end.
    const int32_t callId = lumoro::makecallWithNumber(number.c_str());
    // A negative id means no call was placed, so no record is made and the value goes back as it
    // is.
    if (callId < 0) return callId;
    return recordOutgoingCall(*this, callId, number, false, eventMark);
}

}  // namespace lumoro
