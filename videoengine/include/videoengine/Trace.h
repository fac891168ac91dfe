#pragma once
// The engine's debug lines. They go through the SIP engine's line writer
// (printfTrace) with a line feed added. Each line has a level: 1 to 3 are
// written, 4 and 5 (per-packet detail) only after setTraceLevel raises the
// limit. Complaints about what a peer sent are also held to a budget per
// second, so that a flood of bad datagrams cannot flood the log; what the
// budget holds back is counted and reported once the second is over.

namespace lumoro::videoengine {

void setTraceLevel(int level);
int traceLevel();

void vtrace(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A line about peer input, under the per-second budget.
void vtracePeer(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Starts the budget afresh (held-back lines are forgotten), as at start-up.
void resetPeerTraceBudget();

}  // namespace lumoro::videoengine
