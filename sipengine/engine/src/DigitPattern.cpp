#include "sipengine/engine/DigitPattern.h"

#include <cstring>
#include <string>
#include <vector>

#include "CallRoute.h"
#include "EngineState.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/DebugLog.h"

namespace lumoro {
namespace {

struct Bounds {
    char low, high;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One position per digit, per "x" (any digit) and per "[lh]" group.
bool parsePattern(const std::string& pattern, std::vector<Bounds>& positions)
{
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (isDigit(c)) {
            positions.push_back({c, c});
            ++i;
        } else if (c == 'x' || c == 'X') {
            positions.push_back({'0', '9'});
            ++i;
        } else if (c == '[' && i + 3 < pattern.size() && isDigit(pattern[i + 1]) && isDigit(pattern[i + 2]) &&
                   pattern[i + 3] == ']' && pattern[i + 1] <= pattern[i + 2]) {
            positions.push_back({pattern[i + 1], pattern[i + 2]});
            i += 4;
        } else {
            return false;
        }
    }
    return !positions.empty();
}

}  // namespace

int isPhoneNumberMatchPattern(const char* number, const char* pattern)
{
    if (!number || !pattern) return 0;
    const std::string text(pattern, strnlen(pattern, 19));
    std::vector<Bounds> positions;
    if (!parsePattern(text, positions)) return 0;
    const size_t length = std::strlen(number);
    if (length != positions.size()) return 0;
    for (size_t i = 0; i < length; ++i) {
        const char d = number[i];
        if (!isDigit(d) || d < positions[i].low || d > positions[i].high) return 0;
    }
    return 1;
}

int get_session_has_video(int callId)
{
    printfTrace("get_session_has_video, call_id : %d\n", callId);
    CallSession* s = callId >= 0 ? get_session(callId) : nullptr;
    return s ? s->video_active : 0;
}

int get_session_has_audio(int callId)
{
    printfTrace("get_session_has_audio, call_id : %d\n", callId);
    CallSession* s = callId >= 0 ? get_session(callId) : nullptr;
    return s ? s->audio_active : 0;
}

int reinvite_call(int callId)
{
    printfTrace("reinvite_call, call_id: %d\n", callId);
    engine::AgentRef agent;
    int stackCallId = -1;
    if (!engine::routeCall(callId, agent, stackCallId)) return 0;
    return agent.endpoint->callReinvite(stackCallId, true) == stack::kSuccess ? 1 : 0;
}

void sendInfoXmlRequest(int callId, const char* xml)
{
    if (callId < 0) {
        printfTrace("invalid call id, callid=%d\n", callId);
        return;
    }
    printfTrace("Sending xml via SIP INFO, callid=%d\n", callId);
    engine::AgentRef agent;
    int stackCallId = -1;
    if (engine::routeCall(callId, agent, stackCallId) &&
        agent.endpoint->callSendInfo(stackCallId, "application/xml", xml ? xml : "") == stack::kSuccess) {
        printfTrace("Successfully sending xml request via SIP INFO\n");
    } else {
        printfTrace("Failed sending xml request via SIP INFO\n");
    }
}

void setup_streaming_client(int callId, int downstream)
{
    printfTrace("setup_streaming_client\n");
    CallSession* session = callId >= 0 ? get_session(callId) : nullptr;
    if (!session || session->primary) return;
    session->downstream = downstream;
}

int setJabraMicSpeaker() { return 1; }

int getPhoneNumberName() { return 0; }

void addAddressBookEntry() {}

}  // namespace lumoro
