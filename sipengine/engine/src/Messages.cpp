#include "sipengine/engine/Messages.h"

#include <mutex>
#include <string>

#include "EngineState.h"
#include "StackCallbacks.h"
#include "sipengine/engine/DebugLog.h"

namespace lumoro {

namespace {

struct MessageScreen {
    std::mutex mutex;
    MessageScreenCallback callback = nullptr;
    std::string acceptedTypes;
};

MessageScreen& messageScreen() {
    static MessageScreen screen;
    return screen;
}

const char* reasonFor(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 413: return "Request Entity Too Large";
    case 415: return "Unsupported Media Type";
    case 480: return "Temporarily Unavailable";
    case 503: return "Service Unavailable";
    default: return status < 300 ? "OK" : "Not Accepted";
    }
}

}  // namespace

void set_message_screen_callback(MessageScreenCallback callback, const char* acceptedTypes)
{
    MessageScreen& screen = messageScreen();
    std::lock_guard guard(screen.mutex);
    screen.callback = callback;
    screen.acceptedTypes = acceptedTypes ? acceptedTypes : "";
}

namespace engine {

stack::PagerReply screenMessage(const std::string& mimeType, const std::string& body)
{
    MessageScreen& screen = messageScreen();
    MessageScreenCallback callback;
    std::string accepted;
    {
        std::lock_guard guard(screen.mutex);
        callback = screen.callback;
        accepted = screen.acceptedTypes;
    }
    stack::PagerReply reply;
    if (!callback) return reply;
    reply.statusCode = callback(mimeType.c_str(), body.c_str());
    reply.reason = reasonFor(reply.statusCode);
    if (reply.statusCode == 415) reply.accept = accepted;
    if (reply.statusCode == 503) reply.retryAfterSeconds = kMessageRetryAfterSeconds;
    return reply;
}

}  // namespace engine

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
