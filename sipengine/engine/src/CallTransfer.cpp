// Blind transfers on both sides of a call.
//
// The transferee accepts a REFER received in a call (202) and hands it up as
// "onTransferRequest" (call id, Refer-To); the layer above calls the target
// and reports how that call goes with notifytransfer, which reaches the
// transferor as the NOTIFY of the transfer (its sipfrag status line).
// The transferor hears each such NOTIFY, and a refusal of its REFER, as
// "onTransferStatus" (call id, status code, reason, "1" when final).

#include "CallRoute.h"
#include "EngineState.h"
#include "StackCallbacks.h"
#include "sipengine/engine/CallControl.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/EngineEvents.h"

namespace lumoro {
namespace engine {

int on_transfer_request(int callId, const std::string& referTo)
{
    printfTrace("on_transfer_request(): call %d is asked to call %s\n", callId, referTo.c_str());
    post_ui_message("onTransferRequest", std::to_string(callId).c_str(), cut(referTo, 199).c_str());
    return 202;
}

void on_transfer_status(int callId, const stack::TransferStatus& status)
{
    printfTrace("on_transfer_status(): call %d, transfer %d %s%s\n", callId, status.statusCode, status.reason.c_str(),
                status.final ? " (final)" : "");
    post_ui_message("onTransferStatus", std::to_string(callId).c_str(), std::to_string(status.statusCode).c_str(),
                    cut(status.reason, 99).c_str(), status.final ? "1" : "0");
}

}  // namespace engine

int notifytransfer(int callId, int statusCode)
{
    engine::AgentRef agent;
    int stackCallId = -1;
    if (!engine::routeCall(callId, agent, stackCallId)) {
        printfTrace("notifytransfer(): no call %d to tell of its transfer\n", callId);
        return 0;
    }
    const bool sent = agent.endpoint->callXferNotify(stackCallId, statusCode) == stack::kSuccess;
    printfTrace("notifytransfer(): call %d, transfer %d%s\n", callId, statusCode, sent ? "" : " not sent");
    return sent ? 1 : 0;
}

}  // namespace lumoro
