/*
 * Translates call ids between the engine's numbering and each agent's own, with routeCall undoing
 * what engineCallId builds.
 */
#include "CallRoute.h"

#include "EngineState.h"
#include "sipengine/engine/Accounts.h"

namespace lumoro::engine {

int engineCallId(int recordIndex, int stackCallId)
{
    // Negative indexes pass through unchanged, so adding a base can't turn one into a
    // valid-looking id.
    if (stackCallId < 0) return stackCallId;
    return recordIndex < 0 ? stackCallId : kSecondaryCallIdBase * (recordIndex + 1) + stackCallId;
}

AgentRef primaryAgent()
{
    EngineState& s = state();
    AgentRef agent;
    agent.endpoint = endpoint();
    agent.media = agent.endpoint ? s.mediaHandler : nullptr;
    agent.accountId = s.acc_id.load();
    return agent;
}

bool routeCall(int callId, AgentRef& agent, int& stackCallId)
{
    if (callId < 0) return false;
    if (callId < kSecondaryCallIdBase) {
        agent = primaryAgent();
        stackCallId = callId;
        return agent.endpoint != nullptr;
    }
    // Id 105 gives record 0 and stack index 5; 140 is refused because 40 is beyond the capacity of
    // 36.
    const int record = callId / kSecondaryCallIdBase - 1;
    if (record >= kSecondaryAccountCount || callId % kSecondaryCallIdBase >= kSecondaryCallCapacity) return false;
    if (!secondaryAgent(record, agent)) return false;
    stackCallId = callId % kSecondaryCallIdBase;
    return true;
}

}  // namespace lumoro::engine
