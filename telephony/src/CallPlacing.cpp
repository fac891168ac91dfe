// Placing outgoing calls (account by digit map, purpose header, the one
// retry of a four-character voice call) and the small in-call operations.

#include "CallCenterState.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "sipengine/engine/CallControl.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "store/sqlBase.h"

namespace lumoro {

namespace {

// The first attempt and the delayed repeat both send this header with one of the two purposeValue
// texts, so a repeated call reaches the far side with the same purpose as the failed one.
constexpr const char* kPurposeHeader = "X-Lumoro-Info";
// A digit map answer outside 1 to this limit leaves the account realm unset, and the call then
// goes out on the primary without the warning below.
constexpr int32_t kMaxSecondaryAccount = 5;

const char* purposeValue(bool hasMonitor) { return hasMonitor ? "remote_monitor" : "desktop_share"; }

}  // namespace

// Runs once the engine has accepted a call and given it an id of 0 or more. It lists a record for
// the id and hands the same id back, so callers can return the result directly. The event mark has
// to be read before the engine is asked, because recordMadeAfter compares it with the number of a
// later state event.
int32_t recordOutgoingCall(phoneCallCenter& center, int32_t callId, const std::string& number, bool hasHeader,
                           uint64_t eventMark) {
    auto& impl = TelephonyInternals::of(center);
    LUM_LOG_RAW(plat::log::Level::Info, "calling number() %s", number.c_str());
    // Record id 0 means that no history row exists yet; saveHistoryOnce writes the row only while
    // it finds 0 here.
    plat::Value fields{{CallRecord::kCallId, callId},
                       {CallRecord::kRemotePhone, number},
                       {CallRecord::kSipRealm, impl.realm()},
                       {CallRecord::kCallType, CallRecord::kOutgoing},
                       {CallRecord::kRecordId, 0},
                       {CallRecord::kCallState, "init"},
                       {CallRecord::kHoldState, "NO"}};
    const std::string own = impl.ownNumber();
    // With no own number the key stays absent, and text() then gives an empty string for it.
    if (!own.empty()) fields[CallRecord::kLocalPhone] = own;
    CallRecordPtr record = CallRecord::make(std::move(fields));
    // The mark goes in before the record is listed: once listed, a state event can find the record
    // and compare the mark.
    record->setEventMark(eventMark);
    impl.appendCall(record);
    if (hasHeader) {
        // The peers share listMutex with the call list. The entry made here is taken out by
        // noteCallState when the call with this id disconnects.
        std::lock_guard guard(impl.listMutex);
        impl.remoteSessionPeers.emplace_back(callId, sqlBase::getPhoneNumber(number));
    }
    if (impl.context.store) impl.context.store->saveLastCallNumber(sqlBase::getPhoneNumber(number));
    LUM_LOG_RAW(plat::log::Level::Info, "Concurrent call: %d", static_cast<int>(center.callArray().size()));
    return callId;
}

namespace {

// The realm of secondary account `index` (1 to 5), none when the list has no such entry.
std::optional<std::string> secondaryRealm(sqlBase* store, int32_t index) {
    // The index counts from 1, so entry 1 is at position 0. With two accounts stored, index 3
    // gives none, as do a missing store, an entry that is no object and a realm that is not text.
    if (!store) return std::nullopt;
    const plat::Value accounts = store->secondAccountArray();
    if (!accounts.is_array() || index < 1 || static_cast<size_t>(index) > accounts.size()) return std::nullopt;
    const plat::Value& entry = accounts.at(static_cast<size_t>(index - 1));
    if (!entry.is_object() || !entry.contains("sip_realm") || !entry.at("sip_realm").is_string()) return std::nullopt;
    return entry.at("sip_realm").get<std::string>();
}

}  // namespace

// Only the length and the media count: "8001" as a voice call qualifies, while "80010" or a video
// call to "8001" does not.
bool phoneCallCenter::retriesFailedCall(const std::string& number, bool hasVideo) {
    return number.size() == 4 && !hasVideo;
}

// Passes an empty report, so a delayed repeat may still run but its result is told to nobody.
int32_t phoneCallCenter::call(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor) {
    return call(number, hasVideo, hasHeader, hasMonitor, RetryReport());
}

// Places the call with the purpose header, or on the account the digit map names. A negative
// result is returned at once even when a repeat is scheduled; the repeat's own id, or its failure,
// arrives later through the report.
int32_t phoneCallCenter::call(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor,
                              RetryReport retried) {
    const std::string own = impl_->ownNumber();
    enableIce(true);
    const std::string realm = impl_->realm();
    // Read before the engine starts the call, so that an answer raised during placement gets a
    // higher number. With the counter at 7, that answer is event 8 and matches a record marked 7,
    // while an older event 7 with the same id does not.
    const uint64_t eventMark = impl_->callEvents.load();
    int32_t callId = -1;
    if (hasHeader) {
        callId = makecallwithheader(number.c_str(), own.c_str(), realm.c_str(), hasVideo, kPurposeHeader,
                                    purposeValue(hasMonitor));
    } else {
        // Without a store the index is 0, which selects the primary account.
        const int32_t index = impl_->context.store ? impl_->context.store->digitmapNum() : 0;
        std::optional<std::string> accountRealm;
        if (index >= 1 && index <= kMaxSecondaryAccount) {
            accountRealm = secondaryRealm(impl_->context.store, index);
            if (!accountRealm)
                LUM_LOG_WARN("Digit map entry %d names no secondary account; the call goes out on the primary", index);
        }
        // The engine call takes the account counted from 0, the digit map from 1: entry 2 is
        // passed on as 1.
        callId = accountRealm ? makecall3(number.c_str(), own.c_str(), accountRealm->c_str(), hasVideo, 0, "", index - 1)
                              : makecall(number.c_str(), own.c_str(), realm.c_str(), hasVideo, 0);
    }
    if (callId < 0) {
        if (retriesFailedCall(number, hasVideo)) {
            // Changed before the repeat is scheduled, so the second attempt already runs with the
            // new setting.
            set_aud_support_p2p(0);
            // The lambda copies the number, the flags and the report, since the caller's
            // references may be gone when the delay has passed.
            onMainAfter(*this, impl_->timings.callRetryDelaySeconds, [=](phoneCallCenter& self) {
                const int32_t again = self.callAgain(number, hasVideo, hasHeader, hasMonitor, true);
                if (retried) retried(again);
            });
        }
        return callId;
    }
    return recordOutgoingCall(*this, callId, number, hasHeader, eventMark);
}

// Schedules no further attempt, so a failed call is repeated at most once. Own number, realm and
// event mark are read afresh, as they may have changed during the delay.
int32_t phoneCallCenter::callAgain(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor, bool) {
    LUM_LOG_INFO("Calling %s once more, without peer-to-peer audio", number.c_str());
    const std::string own = impl_->ownNumber();
    enableIce(true);
    const std::string realm = impl_->realm();
    const uint64_t eventMark = impl_->callEvents.load();
    const int32_t callId = hasHeader ? makecallwithheader(number.c_str(), own.c_str(), realm.c_str(), hasVideo,
                                                          kPurposeHeader, purposeValue(hasMonitor))
                                     : makecall(number.c_str(), own.c_str(), realm.c_str(), hasVideo, 0);
    if (callId < 0) return callId;
    return recordOutgoingCall(*this, callId, number, hasHeader, eventMark);
}

// The conference number travels with the call in both forms. This overload neither asks the digit
// map nor repeats a failed call; the negative id goes straight back.
int32_t phoneCallCenter::call(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor,
                              const std::string& confNumber) {
    const std::string own = impl_->ownNumber();
    enableIce(true);
    const std::string realm = impl_->realm();
    const uint64_t eventMark = impl_->callEvents.load();
    const int32_t callId =
        hasHeader ? makecallwithheader2(number.c_str(), own.c_str(), realm.c_str(), hasVideo, kPurposeHeader,
                                        purposeValue(hasMonitor), 0, confNumber.c_str())
                  : makecall2(number.c_str(), own.c_str(), realm.c_str(), hasVideo, 0, confNumber.c_str());
    if (callId < 0) return callId;
    return recordOutgoingCall(*this, callId, number, hasHeader, eventMark);
}

// True means only that the engine took the request; how the transfer is answered comes later
// through the transferProgress event.
bool phoneCallCenter::transfer(int32_t callId, const std::string& number) {
    return transfercall(callId, number.c_str(), impl_->realm().c_str()) >= 0;
}

void phoneCallCenter::notifyTransfer(int32_t callId, int32_t statusCode) { notifytransfer(callId, statusCode); }

// The qualified name is needed: unqualified, it would find this member and not the engine's
// function, which also takes the call id first.
void phoneCallCenter::dialdtmf(const std::string& digits, int32_t callId) { lumoro::dialdtmf(callId, digits.c_str()); }

void phoneCallCenter::playtone(const std::string& toneName, int32_t) { lumoro::playtone(toneName.c_str()); }

// The count passed to the engine has to match the number of names in the table. The names are
// joined to the folder, hence its closing slash.
void phoneCallCenter::initTonePlayer() {
    static const char* const kTones[] = {"dtmf_*.wav", "dtmf_#.wav", "dtmf_0.wav", "dtmf_1.wav",
                                         "dtmf_2.wav", "dtmf_3.wav", "dtmf_4.wav", "dtmf_5.wav",
                                         "dtmf_6.wav", "dtmf_7.wav", "dtmf_8.wav", "dtmf_9.wav"};
    const std::string folder = plat::bundle::resourcesFolder().string() + "/";
    inittoneplayer(12, folder.c_str(), kTones);
}

// The result is the level with its fraction cut off: 1.0 gives 1 and 0.5 gives 0.
int32_t phoneCallCenter::doMuteUnmute(float level) {
    adjustmiclevel(level);
    return static_cast<int32_t>(level);
}

void phoneCallCenter::setCallHasVideo(int32_t callId) {
    if (CallRecordPtr record = getCallInfo(callId)) record->set(CallRecord::kHasVideo, "1");
}

// Answers from the video view on the record: true once setCallVideoWindow has stored one, false
// when the id has no record or the view was cleared with null.
bool phoneCallCenter::getCallHasVideo(int32_t callId) const {
    CallRecordPtr record = getCallInfo(callId);
    return record && record->view(CallRecord::kVideoView) != nullptr;
}

}  // namespace lumoro
