#include "sipengine/engine/Messages.h"

#include "EngineState.h"
#include "sipengine/engine/DebugLog.h"

namespace lumoro {

int sendmessage(const char* destinationUri, const char* localPhone, const char* mimeType, const char* body)
{
    engine::EngineState& s = engine::state();
    printfTrace("sendmessage()\n");
    s.setText(s.localPhoneNumber, engine::cut(localPhone, 19), 19);
    stack::Endpoint* ep = engine::endpoint();
    if (!ep) {
        printfTrace("sendmessage(): uac is not setup. Quit sending message...\n");
        return -1;
    }
    const int status = ep->sendPager(s.acc_id.load(), destinationUri ? destinationUri : "",
                                     mimeType ? mimeType : "text/plain", body ? body : "");
    return status == stack::kSuccess ? 1 : 0;
}

}  // namespace lumoro
