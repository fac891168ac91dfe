/*
 * Carries out control commands and builds their replies. respond parses the uri, refuses what it
 * cannot accept, and otherwise posts a notification, queues work for the main thread, or reads the
 * shared message queue or agent status. Reply text passes through responseJson_, which
 * fieldsMutex_ guards because main-queue tasks write it while the thread answering the request
 * waits. Those waits use ControlStopSignal, so a stop cuts them short. Events taken by getMessage
 * stay noted until repliesDelivered or repliesLost settles them.
 */
#include "service/control/LumoroConnection.h"

#include <atomic>
#include <regex>

#include "foundation/LoopingUtils.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "service/control/ControlArguments.h"
#include "service/control/ControlReply.h"
#include "service/control/ControlRequest.h"
#include "service/control/ControlScreens.h"
#include "service/control/ResponseAgentStatus.h"
#include "service/control/ResponseMessageQueue.h"
#include "store/sqlBase.h"

namespace lumoro {

using namespace control;

// Sleeps for the whole duration unless stop() is called. The predicate sends spurious wake-ups
// back to sleep and makes the call return at once when the stop came earlier.
void ControlStopSignal::waitFor(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, duration, [this] { return stopped_; });
}

void ControlStopSignal::stop() {
    {
        // Setting the flag under the mutex closes the gap between a waiter's check and its sleep;
        // otherwise the notification could fall in between and be missed. The lock is released
        // before notifying, so woken threads can take it straight away.
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

bool ControlStopSignal::stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

LumoroConnection::LumoroConnection(const ControlContext& context, std::shared_ptr<ControlStopSignal> stopSignal)
    : context_(context), stopSignal_(std::move(stopSignal)) {
    // A missing signal is replaced, so the waits below can use stopSignal_ without a null check.
    if (!stopSignal_) stopSignal_ = std::make_shared<ControlStopSignal>();
}

std::string LumoroConnection::createJsonResponse(int32_t header, const std::string& value, int32_t code) {
    return control::createJsonResponse(header, value, code);
}

bool LumoroConnection::NSStringIsValidEmail(const std::string& text) {
    // Built once, on the first call, because compiling a regex is costly. regex_match needs the
    // whole text to fit, so an address inside a longer sentence does not pass.
    static const std::regex pattern("[A-Z0-9a-z._%+-]+@([A-Za-z0-9-]+\\.)+[A-Za-z]{2,4}");
    return std::regex_match(text, pattern);
}

std::string LumoroConnection::userid() const {
    // The caller gets a copy made under the lock, so a later login that changes the field cannot
    // alter it. The other getters work the same way.
    std::lock_guard lock(fieldsMutex_);
    return userid_;
}

std::string LumoroConnection::password() const {
    std::lock_guard lock(fieldsMutex_);
    return password_;
}

std::string LumoroConnection::responseJson() const {
    std::lock_guard lock(fieldsMutex_);
    return responseJson_;
}

void LumoroConnection::setResponseJson(const std::string& text) {
    std::lock_guard lock(fieldsMutex_);
    responseJson_ = text;
}

void LumoroConnection::setReply(int32_t header, const std::string& value, int32_t code) {
    setResponseJson(createJsonResponse(header, value, code));
}

// With `take` the event leaves the queue and a copy goes into eventsInFlight_, so it can be put
// back if the reply is lost. Without it the event stays queued and nothing is noted. An empty
// queue is no failure: it answers success with an empty value.
std::string LumoroConnection::getMessage(bool take) {
    auto& queue = ResponseMessageQueue::shareInstance();
    auto message = take ? queue.pop() : queue.peek();
    if (!message) return createJsonResponse(kHeaderSuccess, "", 0);
    if (take) {
        std::lock_guard lock(fieldsMutex_);
        eventsInFlight_.push_back(*message);
    }
    return createJsonResponse(message->message_type(), message->message_value(), message->error_code());
}

void LumoroConnection::repliesDelivered() {
    // The client has the replies, so the copies kept for a possible return are dropped.
    std::lock_guard lock(fieldsMutex_);
    eventsInFlight_.clear();
}

void LumoroConnection::repliesLost() {
    std::vector<ResponseMessage> events;
    {
        std::lock_guard lock(fieldsMutex_);
        // The swap empties the list under the lock, and the queue is called after the lock is
        // released. A second call finds nothing, so an event is not put back twice.
        events.swap(eventsInFlight_);
    }
    if (events.empty()) return;
    LUM_LOG_WARN("%zu call event(s) returned to the queue: the reply did not reach the client", events.size());
    ResponseMessageQueue::shareInstance().restore(events);
}

// True from the moment getMessage takes an event until one of the two methods above settles it; a
// peeked event does not count.
bool LumoroConnection::awaitsDelivery() const {
    std::lock_guard lock(fieldsMutex_);
    return !eventsInFlight_.empty();
}

void LumoroConnection::alertMsgWithTitle(const std::string& title, const std::string& content) {
    if (context_.screens) context_.screens->alertMsgWithTitle(title, content);
}

namespace {

void post(const std::string& name, plat::Value info = nullptr) {
    // Only an object is turned into UserInfo; the default null sends the notification without any.
    Notification::performData(name, info.is_object() ? UserInfo::fromValue(info) : nullptr);
}

void setStatus(const std::string& status) { ResponseAgentStatus::shareInstance().updateCurrentStatus(status); }

void logOnly(const char* text) { LUM_LOG_RAW(plat::log::Level::Info, "%s", text); }

}  // namespace

std::string LumoroConnection::httpResponseForMethod(const std::string& method, const std::string& uri, bool mayWrap) {
    return respond(method, uri, mayWrap).body;
}

namespace {

// A request refused before anything was done. A JSONP page's script cannot
// read an HTTP status (a failed status only fires its error handler), so a
// request with a usable callback gets 200 and reads the refusal in the reply.
ControlResponse refused(int status, int32_t header, const std::string& value, int32_t code,
                        const std::optional<std::string>& callback) {
    LUM_LOG_WARN("control interface: request refused (%d): %s", status, value.c_str());
    const bool jsonp = callback && isCallbackName(*callback);
    return {jsonp ? 200 : status, utf16LittleEndianWithBom(wrapForCallback(callback, createJsonResponse(header, value, code)))};
}

// The refusal of a number that places a call, or none when it may be dialled.
std::optional<ControlResponse> numberRefusal(ArgumentFault fault, const std::string& name,
                                             const std::optional<std::string>& callback) {
    switch (fault) {
        case ArgumentFault::None:
        // A missing number passes here because the callers answer it themselves: "/outbound"
        // before calling this, "/transfer" when it finds the number empty.
        case ArgumentFault::Missing:
            return std::nullopt;
        case ArgumentFault::Repeated:
            return refused(400, kHeaderFailure, name + " is given more than once", kCodeNotAccepted, callback);
        case ArgumentFault::Malformed:
            return refused(400, kHeaderFailure, name + " is not a phone number", kCodeNotAccepted, callback);
    }
    return std::nullopt;
}

}  // namespace

// Refusals return directly and leave responseJson_ as it was. The other branches store their reply
// there or leave the stored one in place, and the common end reads it back, wraps it if asked and
// encodes it.
ControlResponse LumoroConnection::respond(const std::string& method, const std::string& uri, bool mayWrap) {
    ControlRequest request = ControlRequest::parse(uri);
    if (!request.hasQuery())
        return refused(400, kHeaderFailure, "No query: a command is its path, \"?\" and its parameters",
                       kCodeBadRequest, std::nullopt);
    // Any page can read a wrapped reply: JSONP only for a site the user allowed.
    std::optional<std::string> callback = request.optionalParameter("callback");
    // Dropping the callback changes only the form of the reply; the command itself still runs.
    if (callback && !mayWrap) {
        LUM_LOG_INFO("control interface: JSONP is only for the sites in control.allowedOrigins; reply sent unwrapped");
        callback.reset();
    }
    const std::string& path = request.path();

    if (path == "/login") {
        setResponseJson(handleLogin(request));
    } else if (path == "/outbound") {
        const ArgumentFault fault = dialledNumberFault(request, "dst");
        // Must come before numberRefusal, which lets a missing number pass.
        if (fault == ArgumentFault::Missing)
            return refused(400, kHeaderFailure, "Provision is null", 0, callback);
        if (auto refusal = numberRefusal(fault, "dst", callback)) return *refusal;
        setResponseJson(handleMainQueueCommand(request));
    } else if (path == "/conference") {
        const ArgumentFault fault = meetingKeyFault(request, "cid");
        if (fault != ArgumentFault::None)
            return refused(400, kHeaderFailure,
                           fault == ArgumentFault::Repeated ? "cid is given more than once" : "cid is not a meeting key",
                           kCodeNotAccepted, callback);
        setResponseJson(handleMainQueueCommand(request));
    } else if (path == "/hangup") {
        // The reply does not depend on what the notification's handlers do: success means that the
        // command was passed on.
        post("httpServerHangUp");
        setReply(kHeaderSuccess, "", 0);
    } else if (path == "/hold") {
        post("httpServerHold");
        setReply(kHeaderSuccess, "", 0);
    } else if (path == "/transfer") {
        if (auto refusal = numberRefusal(dialledNumberFault(request, "transferNum"), "transferNum", callback))
            return *refusal;
        std::string number = request.parameter("transferNum");
        // No number is answered with status 200 and its own code inside the reply, unlike a
        // malformed or repeated one, which numberRefusal turns into a 400.
        if (number.empty()) {
            setReply(kHeaderSuccess, "No call", kCodeNoTransferNumber);
        } else {
            setResponseJson(handleTransfer(number));
        }
    } else if (path == "/monitor") {
        // Log-only paths set no reply, so the end of this method answers with whatever
        // responseJson_ already holds.
        logOnly("GetRequest LOCAL_PATH_MONITOR");
    } else if (path == "/setMicVolume") {
        post("httpServerSetMicVolume", {{"MicValue", request.parameter("volume")}});
        setReply(kHeaderSuccess, "", 0);
    } else if (path == "/setMicMute") {
        std::string mute = request.parameter("mute");
        // Just these two texts are accepted; "true" or an empty value posts nothing and gets the
        // failure reply.
        if (mute == "1" || mute == "0") {
            post("httpServerMuteOrUnmute", {{"mute", mute}});
            setReply(kHeaderSuccess, "Success", 0);
        } else {
            setReply(kHeaderFailure, "Fail", kCodeNotAccepted);
        }
    } else if (path == "/rest" || path == "/idle" || path == "/handle") {
        setStatus(path == "/rest" ? "Stop" : path == "/idle" ? "IDLE" : "Handle");
        setReply(kHeaderSuccess, "", 0);
    } else if (path == "/answer") {
        post("httpServerAnswerCall");
        setReply(kHeaderSuccess, "", 0);
    } else if (path == "/crm") {
        logOnly("GetRequest LOCAL_PATH_CRM");
    } else if (path == "/tryPopUp") {
        logOnly("GetRequest LOCAL_PATH_TRAY_POP_UP");
    } else if (path == "/captureScreen") {
        logOnly("GetRequest LOCAL_PATH_CAPTURE_SCREEN");
    } else if (path == "/detectNetwork") {
        logOnly("GetRequest LOCAL_PATH_DETECT_NETWORK");
    } else if (path == "/logout") {
        post("httpServerLogOut");
        setReply(kHeaderSuccess, "", 0);
    } else if (path == "/getMessage") {
        // A HEAD reply carries no body, so the event is only peeked at; taking it would remove an
        // event the client never sees.
        setResponseJson(getMessage(method != "HEAD"));
    } else if (path == "/agentStatus") {
        setReply(kHeaderSuccess, ResponseAgentStatus::shareInstance().getCurrentStatus(), 0);
    } else {
        return refused(404, kHeaderFailure, "Unknown path", kCodeUnknownPath, callback);
    }

    // Read back through the lock, since a task on the main queue may be writing the text at this
    // moment.
    std::string reply = responseJson();
    // A connection that has no reply text yet (a log-only path first) answers
    // nothing rather than wrapping an empty text.
    if (reply.empty()) return {};
    if (callback) {
        if (!isCallbackName(*callback)) {
            LUM_LOG_WARN("callback name refused, reply sent unwrapped");
        } else {
            reply = wrapForCallback(callback, reply);
            setResponseJson(reply);
        }
    }
    // The status is 200 even when the reply reports a failure: "/setMicMute" with mute=2 gives 200
    // with kHeaderFailure inside.
    return {200, utf16LittleEndianWithBom(reply)};
}

// Parses the uri just as respond does, so both see the same path. The handlers of login, outbound
// and conference sleep on stopSignal_; a new command that sleeps belongs in this list too.
bool LumoroConnection::mayWait(const std::string& uri) {
    const std::string path = ControlRequest::parse(uri).path();
    return path == "/login" || path == "/outbound" || path == "/conference" || path == "/transfer";
}

void LumoroConnection::startLoginOnMainThread() {
    // Waits for the chain to have started, as a synchronous hop would, but
    // gives up when the server stops so that a main thread busy stopping the
    // server is never waited for.
    auto self = shared_from_this();
    // Shared, not a plain local: after a stop this method returns while the task may still be
    // queued, and the task then writes to the flag. Holding `self` keeps the connection alive for
    // the same reason.
    auto started = std::make_shared<std::atomic<bool>>(false);
    plat::runOnMainQueue([self, started] {
        self->login();
        started->store(true);
    });
    while (!started->load() && !stopSignal_->stopped()) stopSignal_->waitFor(std::chrono::milliseconds(5));
}

// Three cases: nobody is logged in, so log in; the same user is, so answer "None" at once; someone
// else is, so log out first and then log in.
std::string LumoroConnection::handleLogin(const ControlRequest& request) {
    {
        // The credentials are stored before login() is queued, as it takes no arguments. The lock
        // ends with this block because userid() and responseJson() below take it again.
        std::lock_guard lock(fieldsMutex_);
        userid_ = request.parameter("userid");
        password_ = request.parameter("password");
    }
    // Without a store there is no number, which counts as not being logged in.
    std::optional<std::string> ownNumber = context_.store ? context_.store->getCallId() : std::nullopt;
    std::string status = ResponseAgentStatus::shareInstance().getCurrentStatus();
    if (!ownNumber || ownNumber->empty() || status == "Logout") {
        startLoginOnMainThread();
        // Lasts the full loginWait unless the server stops; a reply that arrives sooner does not
        // end it.
        stopSignal_->waitFor(context_.timings.loginWait);
    } else if (*ownNumber == userid()) {
        return createJsonResponse(kHeaderSuccess, "None", 0);
    } else {
        post("httpServerLogOut");
        // Set before the waits, so this success is the answer unless something stores another
        // reply while the new login runs.
        setReply(kHeaderSuccess, "", 0);
        // Gives the logout time to take effect before the next login is started.
        stopSignal_->waitFor(context_.timings.logoutWait);
        startLoginOnMainThread();
        stopSignal_->waitFor(context_.timings.loginWait);
    }
    std::string reply = responseJson();
    LUM_LOG_RAW(plat::log::Level::Info, "%s", reply.c_str());
    return reply;
}

// respond calls this for "/outbound" and "/conference" only, so the else branch is the conference.
// Its number and key have already passed their checks there.
std::string LumoroConnection::handleMainQueueCommand(const ControlRequest& request) {
    auto self = shared_from_this();
    if (request.path() == "/outbound") {
        std::string number = request.parameter("dst");
        // The number is captured by value because the task may run after `request` is gone, and
        // `self` keeps the connection alive until then.
        LoopingUtils::runOnMainQueueAsync([self, number] {
            setStatus("Out_Calling");
            self->setResponseJson(self->actionVoiceCall(number));
        });
    } else {
        std::string meetingKey = request.parameter("cid");
        LoopingUtils::runOnMainQueueAsync([self, meetingKey] {
            self->doJoinMeetingKey(meetingKey);
            // The success is stored once doJoinMeetingKey returns, whatever came of the joining.
            self->setReply(kHeaderSuccess, "Success", 0);
        });
    }
    // A fixed pause, not a wait for the task to finish: the text stored when callWait ends, or
    // when the server stops, is what gets returned.
    stopSignal_->waitFor(context_.timings.callWait);
    return responseJson();
}

}  // namespace lumoro
