// Blind transfers of a call, on both sides.
//
// Transferring: the far side is asked to call the target. Its answers come
// back as the transfer's progress: once the target has answered, this
// side's call ends (the transferred party talks to the target now); a
// refusal or a target that failed leaves the call as it was, and the window
// says the transfer failed. Either way the control interface's request that
// asked for it is told ("httpServerTransferResult").
//
// Transferred: when the far side asks this screen's call to be transferred,
// the target is called in a window of its own, and how that call goes is
// told to the far side until it is answered or has failed.

#include "CallScreenSupport.h"
#include "calls/CallViewController.h"
#include "calls/CallWindow.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "telephony/phoneCallCenter.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

using namespace callscreen;

namespace {

// What the transferor is told of the target's call: answered, ended
// without a status of its own, or not placed at all.
enum TargetOutcome : int32_t { kTransferAnswered = 200, kTargetGone = 487, kTargetUnavailable = 503 };

int32_t intMember(const plat::Value& info, const char* key, int32_t fallback) {
    const auto found = info.find(key);
    return found != info.end() && found->is_number_integer() ? found->get<int32_t>() : fallback;
}

bool boolMember(const plat::Value& info, const char* key) {
    const auto found = info.find(key);
    return found != info.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

void CallViewController::tellTransferRequest(const std::string& requestId, bool taken, bool final, int32_t code,
                                             const std::string& reason) {
    if (requestId.empty()) return;
    plat::Value result = {{"transferId", requestId}, {"taken", taken}, {"final", final}, {"code", code},
                          {"reason", reason}};
    Notification::performData("httpServerTransferResult", UserInfo::fromValue(result));
}

void CallViewController::transferCall(const std::optional<std::string>& number, const std::string& requestId) {
    if (!number || closed_) return tellTransferRequest(requestId, false, true, 0, "No call");
    if (transferRequest_) return tellTransferRequest(requestId, true, true, 491, "A transfer is under way");
    const std::string target = transferTargetOf(*number);
    if (!telephony().transfer(mCallid_, target)) {
        LUM_LOG_WARN("the transfer of the call with %s to %s could not be asked", mCallPhone_.c_str(), target.c_str());
        showTransferFailure();
        return tellTransferRequest(requestId, true, true, 0, "The transfer could not be asked");
    }
    LUM_LOG_INFO("the call with %s is being transferred to %s", mCallPhone_.c_str(), target.c_str());
    transferRequest_ = requestId;
    transferNotice_.clear();
    showHoldState();
    tellTransferRequest(requestId, true, false, 0, "");
}

void CallViewController::transferProgress(const NotificationEvent& event) {
    const plat::Value info = valueOf(event.userInfo);
    if (closed_ || !transferRequest_ || !isOwnCall(intMember(info, "callid", -1))) return;
    const int32_t code = intMember(info, "code", 0);
    const std::string reason = memberText(info, "reason").value_or("");
    if (!boolMember(info, "final")) {
        LUM_LOG_INFO("the transfer of the call with %s goes on: %d %s", mCallPhone_.c_str(), code, reason.c_str());
        return;
    }
    const std::string requestId = *transferRequest_;
    transferRequest_.reset();
    if (code >= 200 && code < 300) {
        LUM_LOG_INFO("the transfer of the call with %s succeeded: the call ends here", mCallPhone_.c_str());
        tellTransferRequest(requestId, true, true, code, reason);
        doExitCall();
        return;
    }
    LUM_LOG_WARN("the transfer of the call with %s failed: %d %s; the call stays", mCallPhone_.c_str(), code,
                 reason.c_str());
    showTransferFailure();
    tellTransferRequest(requestId, true, true, code, reason);
}

void CallViewController::showTransferFailure() {
    transferNotice_ = localized("Call.TransferFailed");
    showHoldState();
    LUM_LOG_INFO("the call window with %s says \"%s\"", mCallPhone_.c_str(), transferNotice_.c_str());
}

void CallViewController::transferAsked(const NotificationEvent& event) {
    const plat::Value info = valueOf(event.userInfo);
    if (closed_ || !isOwnCall(intMember(info, "callid", -1))) return;
    const std::string number = memberText(info, "number").value_or("");
    if (number.empty() || transferTargetCall_ >= 0) {
        LUM_LOG_WARN("the call with %s: a transfer to \"%s\" is refused", mCallPhone_.c_str(), number.c_str());
        telephony().notifyTransfer(mCallid_, number.empty() ? 400 : 491);
        return;
    }
    const int32_t placed = telephony().call(number, false, false, false);
    if (placed < 0) {
        LUM_LOG_WARN("the call with %s: the transfer's call to %s could not be placed", mCallPhone_.c_str(),
                     number.c_str());
        telephony().notifyTransfer(mCallid_, kTargetUnavailable);
        return;
    }
    LUM_LOG_INFO("the call with %s is transferred: calling %s", mCallPhone_.c_str(), number.c_str());
    transferTargetCall_ = placed;
    std::optional<CallParty> party = links_.directory ? links_.directory->userWithNumber(number) : std::nullopt;
    const auto own = std::dynamic_pointer_cast<CallWindow>(callWindow_);
    const auto window = CallWindow::make(std::move(party), context_, links_, own ? own->environment() : nullptr);
    CallViewController& screen = *window->callViewController();
    screen.setMCallType(kOutgoing);
    screen.setMCallPhone(number);
    screen.setMCallid(placed);
    screen.setMHasIncomingVideo(false);
    window->presentForCall(false);
}

// A disconnect may come without its record (the service took it away when
// it ended the call): the target's call has ended when the service no
// longer has it.
void CallViewController::followTransferTarget(const CallRecordPtr& record, bool answered) {
    if (transferTargetCall_ < 0) return;
    if (record ? record->callId() != transferTargetCall_
               : answered || telephony().getCallInfo(transferTargetCall_) != nullptr)
        return;
    int32_t code = kTransferAnswered;
    if (!answered) {
        const int64_t status = record ? record->integer(CallRecord::kStatusCode) : 0;
        code = status >= 300 && status <= 699 ? int32_t(status) : kTargetGone;
    }
    LUM_LOG_INFO("the transfer's call %d %s: the other side is told %d", transferTargetCall_,
                 answered ? "is answered" : "has ended", code);
    transferTargetCall_ = -1;
    if (!closed_) telephony().notifyTransfer(mCallid_, code);
}

}  // namespace lumoro
