#pragma once
// Which user agent carries a call or an account.
//
// The primary agent's calls keep the stack's own call index as their id.
// Each secondary account runs its own agent, whose stack numbers its calls
// from 0 as well; the engine hands those out from the account's own base
// (100 for the first record, 200 for the second, ...), so a call id names
// one call of one agent and the session table and the events see every
// call alike.

#include <vector>

#include "sipengine/media/StackMediaHandler.h"
#include "sipengine/stack/Endpoint.h"

namespace lumoro::engine {

inline constexpr int kSecondaryCallIdBase = 100;
// Calls one agent's stack carries at most.
inline constexpr int kSecondaryCallCapacity = 36;

struct AgentRef {
    stack::Endpoint* endpoint = nullptr;
    media::StackMediaHandler* media = nullptr;
    int accountId = -1;    // the account's id inside that agent's stack
    int recordIndex = -1;  // -1 the primary agent, else the secondary record
};

// The engine's id of a call of an agent (`recordIndex` -1: the primary).
int engineCallId(int recordIndex, int stackCallId);
// The agent that carries `callId` and the stack's index of the call there;
// false when no running agent can carry that id.
bool routeCall(int callId, AgentRef& agent, int& stackCallId);

// The primary agent (endpoint null while not set up).
AgentRef primaryAgent();
// A secondary account's agent; false unless that account was added.
bool secondaryAgent(int recordIndex, AgentRef& agent);
// The record of the secondary account added last, -1 when none: calls placed
// without an explicit account by the header variants go out on it.
int lastAddedSecondary();
// Every running agent, the primary first.
std::vector<AgentRef> allAgents();

}  // namespace lumoro::engine
