#pragma once
// The state of the telephony service, shared by its source files (one per
// concern). Lists and flags are touched on engine threads and on the main
// thread: the lists under `listMutex`, the flags as atomics, the texts and
// dictionaries under `stateMutex`.

#include <map>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CallEndWatches.h"
#include "foundation/NotificationCenter.h"
#include "foundation/OrderedPosts.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Value.h"
#include "telephony/PresenceHolders.h"
#include "telephony/phoneCallCenter.h"

namespace lumoro {

struct phoneCallCenter::Impl {
    TelephonyContext context;
    TelephonyTimings timings;
    std::function<int32_t()> now;

    // Neighbours (read on engine threads too).
    mutable std::mutex linksMutex;
    TelephonyLinks links = TelephonyLinks::unlinked();
    std::shared_ptr<CallVideoPath> video;

    // Presence subscriptions by holder count (made with the service).
    std::unique_ptr<PresenceHolders> presence;

    // Lists.
    mutable std::mutex listMutex;
    std::vector<CallRecordPtr> calls;
    std::vector<std::shared_ptr<lumMessageRecord>> sending;
    // One-to-one posts, one at a time per conversation (by its remote id).
    OrderedPosts posts;
    // Stored rows of one-to-one texts whose post never reached the service
    // (no answer at all, not a refusal), oldest first: posted again once the
    // service or the registrar answers again, also after a log-out and the
    // next sign-in of the same user in this run; dropped when another user
    // signs in. The user they were written by ("myPhone").
    std::vector<int32_t> failedWhileAway;
    std::string failedWhileAwayOwner;
    // Calls this user placed with the purpose header: their peers may steer.
    std::vector<std::pair<int32_t, std::string>> remoteSessionPeers;
    std::vector<std::string> agentDeskNumbers;

    // Flags.
    std::atomic<bool> onSpeaker{false}, onMute{false}, inCall{false}, isConf{false}, uacSetup{false};
    std::atomic<int32_t> lastRegisterSuccess{0}, incomingTimes{0}, incomingReadState{0};
    // When a login last said its set-up of the agent is coming (0: none awaited).
    std::atomic<int32_t> setUpAwaitedSince{0};
    // Call events raised by the engine so far (incoming calls and state
    // changes), counted on its thread: tells a call's events from those of
    // an earlier call with the same id (CallRecord::eventMark).
    std::atomic<uint64_t> callEvents{0};
    // The ends of calls placed without a record, for whoever placed them.
    CallEndWatches callEnds;

    // Texts and dictionaries.
    mutable std::mutex stateMutex;
    std::string sipRealm;
    plat::Value sipInfo;
    plat::Value userInfoJson;
    std::string incomingContact;
    std::optional<lumMessage> incomingMessage;
    plat::ViewPtr parkedVideoView;
    bool waitingForParentView = false;

    // The first registration result of a set-up attempt (transport probe).
    std::mutex probeMutex;
    std::condition_variable probeChanged;
    std::optional<int> probeCode;
    // Why the TLS proxy's certificate was refused, with the first result
    // (empty when it was not); the TLS proxy tried ("host:port", empty over
    // TCP and UDP), for the notice.
    std::string probeTlsRefusal;
    std::string tlsProxy;
    // SIP runs in clear in place of the listed TLS proxy (main thread writes).
    std::atomic<bool> sipUnencrypted{false};
    // A set-up is under way (main thread): its own tear-down tells nothing.
    bool settingUp = false;
    // Registrations answered 200 since the last set-up began (main thread).
    int registrationsSinceSetUp = 0;
    // The refusal last shown (main thread): every retry and re-provisioning
    // repeats it, and the user is told once.
    std::string toldTlsRefusal;
    // The last registration answer of each secondary account, by the
    // engine's account id (100 on); emptied when the engine goes.
    std::map<int, int32_t> secondaryCodes;

    // Observer tokens of the notification centres.
    std::shared_ptr<int> observerToken = std::make_shared<int>(0);

    // ---- helpers shared by the source files ----
    std::shared_ptr<TelephonyScreens> screens() const {
        std::lock_guard guard(linksMutex);
        return links.screens;
    }
    std::shared_ptr<TelephonyDirectory> directory() const {
        std::lock_guard guard(linksMutex);
        return links.directory;
    }
    // Whether the message carries this login session's own UUID (a notice it sent coming back).
    bool isOwnSessionsMessage(const lumMessage& message) const;
    std::shared_ptr<SipProvisioningSource> provisioning() const {
        std::lock_guard guard(linksMutex);
        return links.provisioning;
    }
    std::shared_ptr<plat::DesktopNotifications> notifications() const;
    std::shared_ptr<CallVideoPath> videoPath() const {
        std::lock_guard guard(linksMutex);
        return video;
    }
    std::string ownNumber() const;  // the user default "myPhone"
    std::string realm() const {
        std::lock_guard guard(stateMutex);
        return sipRealm;
    }
    void appendCall(const CallRecordPtr& record);
    CallRecordPtr takeCall(int32_t callId);  // removes and answers the first record with that id
    CallRecordPtr takeFirstCall();
    // A call ended on this side leaves the list before the engine reports it
    // disconnected, so its history row gets its end time from here.
    void noteEndedHere(const CallRecordPtr& record);
    void forgetRemoteSessionPeer(int32_t callId);
    void pushControlEvent(int32_t type, const std::string& value);
};

// How the service's source files reach its state.
struct TelephonyInternals {
    static phoneCallCenter::Impl& of(phoneCallCenter& center) { return *center.impl_; }
    static const phoneCallCenter::Impl& of(const phoneCallCenter& center) { return *center.impl_; }
};

// Adds the record of a placed call, saves the last number and, for a call
// with the purpose header, notes its peer as one that may steer the user's
// calls. `eventMark` is the service's count of call events read before the
// engine was asked to place it. Answers the call id.
int32_t recordOutgoingCall(phoneCallCenter& center, int32_t callId, const std::string& number, bool hasHeader,
                           uint64_t eventMark);

// Makes the service the receiver of the engine's events.
void registerAsEngineTarget(phoneCallCenter& center);
// The service the engine's events go to, or none.
std::shared_ptr<phoneCallCenter> engineTarget();

// Engine-event handlers, on the raising thread.
namespace dispatch {
void incomingCallNotice(phoneCallCenter& center, const char* const* p);
void incomingCall(phoneCallCenter& center, const char* const* p);
void callState(phoneCallCenter& center, const char* const* p);
void registrationStatus(phoneCallCenter& center, const char* const* p);
void buddyState(phoneCallCenter& center, const char* const* p);
void upstreamSwitch(phoneCallCenter& center, const char* const* p);
void remoteHold(phoneCallCenter& center, const char* const* p);
void transferAsked(phoneCallCenter& center, const char* const* p);
void transferProgress(phoneCallCenter& center, const char* const* p);
void videoReceiveTimeout(phoneCallCenter& center, const char* const* p);
void receivedMessage(phoneCallCenter& center, const char* const* p);
// The engine's MESSAGE screen: the SIP status for a received body (stack thread).
int answerSipMessage(const char* mimeType, const char* body);
void messageStatus(phoneCallCenter& center, const char* const* p);
}  // namespace dispatch

// The user part of a SIP address (the store's getPhoneNumber), "" for none.
std::string userPart(const char* address);
// The parts of `text` between the separators (one part for a text without any).
std::vector<std::string> splitText(const std::string& text, char separator);
// Posts on the default centre, on the calling thread.
void postDefault(const char* name, UserInfoPtr userInfo);
// SIPREGISTRATIONSTATE with one of its states.
void postRegistrationState(const char* state);
// A user info whose entries are the members of a dictionary (each a plat::Value).
UserInfoPtr userInfoOf(const plat::Value& dictionary);

// Runs `task(center)` on the main queue, in the order queued, while the
// service still exists.
template <class Task>
void onMain(phoneCallCenter& center, Task task) {
    std::weak_ptr<phoneCallCenter> weak = center.weak_from_this();
    plat::dispatchMain([weak, task = std::move(task)]() mutable {
        if (auto self = weak.lock()) task(*self);
    });
}
// The same after `seconds`.
template <class Task>
void onMainAfter(phoneCallCenter& center, double seconds, Task task) {
    std::weak_ptr<phoneCallCenter> weak = center.weak_from_this();
    plat::dispatchMainAfter(seconds, [weak, task = std::move(task)]() mutable {
        if (auto self = weak.lock()) task(*self);
    });
}

}  // namespace lumoro
