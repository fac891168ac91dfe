#pragma once
// The handler of one control-interface connection. The server makes one for
// every accepted TCP connection and keeps it while the connection lives; the
// connection's requests run one after another on the connection's own thread
// (its serial queue), and the fields keep their values between them.
//
// Commands never act on the connection's thread: call control goes out as
// event-bus postings (delivered on the main thread), while the login chain,
// calls and meeting joins run on the main thread and leave their reply text
// in `responseJson`, which the waiting request then reads. Work that finishes
// after the wait leaves its text for the next request on the same connection.
//
// Event-bus names posted (user-info values are plat::Value texts):
//   "httpServerLogOut", "httpServerHangUp", "httpServerHold",
//   "httpServerTransferCall" {"transferNum"}, "httpServerSetMicVolume"
//   {"MicValue"}, "httpServerMuteOrUnmute" {"mute": "1" or "0"},
//   "httpServerAnswerCall".

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "service/control/ControlContext.h"
#include "service/control/ControlReply.h"
#include "service/control/ResponseMessage.h"

namespace lumoro {

namespace control {
class ControlRequest;
}

// Lets the server cut the fixed waits short when it stops.
class ControlStopSignal {
public:
    // Sleeps for the duration, or less when the server stops meanwhile.
    void waitFor(std::chrono::milliseconds duration);
    void stop();
    bool stopped() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopped_ = false;
};

class LumoroConnection : public std::enable_shared_from_this<LumoroConnection> {
public:
    LumoroConnection(const ControlContext& context, std::shared_ptr<ControlStopSignal> stopSignal);

    // The status and body for one request. Called on the connection's
    // thread; only "/getMessage" looks at the method. Every reply is a reply
    // text; a request without a query or with a malformed, repeated or
    // missing number answers 400, an unknown path 404 (200 with a usable
    // JSONP callback, whose page reads the refusal from the reply). A
    // "callback" wraps the reply (JSONP) only with `mayWrap`: for a site the
    // user allowed, since any page can read a wrapped reply.
    control::ControlResponse respond(const std::string& method, const std::string& uri, bool mayWrap = false);
    // The body bytes of `respond`.
    std::string httpResponseForMethod(const std::string& method, const std::string& uri, bool mayWrap = false);
    // Whether answering `uri` may wait (for the main thread's work or a fixed
    // delay), so that the server answers it away from other connections.
    static bool mayWait(const std::string& uri);

    static std::string createJsonResponse(int32_t header, const std::string& value, int32_t code);
    // The reply text of the oldest queued call event; (300, empty, 0) when none
    // waits. With `take` the event leaves the queue and this connection holds
    // it until the server knows whether the reply reached the client (a HEAD
    // request, whose reply has no body, takes nothing).
    std::string getMessage(bool take = true);
    // The server's verdict on the replies sent so far: delivered ones forget
    // their events, lost ones put them back at the head of the queue.
    void repliesDelivered();
    void repliesLost();
    bool awaitsDelivery() const;
    // Main thread: starts the login chain with `userid` and `password`.
    void login();
    static bool NSStringIsValidEmail(const std::string& text);
    void alertMsgWithTitle(const std::string& title, const std::string& content);

    // ---- Calls and meetings (main thread) ----
    std::string actionVoiceCall(const std::string& number);
    void doJoinMeetingKey(const std::string& meetingKey);
    void actionJoinMeetingKey(const std::string& meetingKey);

    // ---- Login chain (main thread) ----
    void fetchDomainAndLogin(const std::string& identifier, const std::string& password);
    void fetchDomainAndLoginbyPhoneName(const std::string& identifier, const std::string& password);
    void postLoginAsync(const std::string& name, const std::string& password, bool retry);
    void postLoginAsyncByName(const std::string& name, const std::string& password, bool retry);
    void postLoginSuccess(const std::string& name, const std::string& password, const plat::Value& serverInfo);
    void postGetSipAsync(const std::string& accessToken);
    void getMobileCodecs(const plat::Value& sipInfo, const std::string& callId);

    // ---- Fields ----
    std::string userid() const;
    std::string password() const;
    std::string responseJson() const;
    void setResponseJson(const std::string& text);
    bool mLoginingIn() const { return loginingIn_; }
    int32_t mLoginType() const { return loginType_; }

private:
    std::string handleLogin(const control::ControlRequest& request);
    std::string handleMainQueueCommand(const control::ControlRequest& request);
    // The reply to "/transfer" once its outcome is known (LumoroConnectionTransfer.cpp).
    std::string handleTransfer(const std::string& number);
    void setReply(int32_t header, const std::string& value, int32_t code);
    void startLoginOnMainThread();

    enum class TokenStep { ByIdentifier, ByName };
    void continueAfterLookup(const std::string& identifier, const std::string& password, const plat::Value& reply,
                             bool failed, TokenStep step);
    void requestToken(const std::string& name, const std::string& password, bool retry, TokenStep step);
    void tokenReply(const std::string& name, const std::string& password, bool retry, TokenStep step,
                    const plat::Value& reply, bool failed, const std::string& errorText);
    void sipReply(const std::string& accessToken, const plat::Value& reply);
    void userInfoReply(const plat::Value& reply);
    void writeLastUserInfo(const plat::Value& user);
    int32_t loginKindOf(const std::string& name) const;
    void placeMeetingCall(const std::string& joinHost, const std::string& meetingKey, const std::string& hostId);
    // The guest join dials once its temporary login has set up the SIP engine
    // (and no earlier than the guest-join delay after the login started).
    void guestJoinDelayPassed(const std::string& meetingKey);
    void guestLoginSetUp();
    void dropGuestJoin(const char* why);
    void dialGuestJoinWhenReady();
    void fetchAndDialMeeting(const std::string& meetingKey);

    ControlContext context_;
    std::shared_ptr<ControlStopSignal> stopSignal_;

    mutable std::mutex fieldsMutex_;
    std::string userid_;
    std::string password_;
    std::string responseJson_;
    // Events whose replies went out but are not known to have arrived, oldest first.
    std::vector<ResponseMessage> eventsInFlight_;

    // Main thread only.
    bool loginingIn_ = false;
    int32_t loginType_ = 0;
    struct PendingGuestJoin {
        std::string meetingKey;
        bool delayPassed = false;
        bool sipSetUp = false;
    };
    std::optional<PendingGuestJoin> guestJoin_;
};

}  // namespace lumoro
