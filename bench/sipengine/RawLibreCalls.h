#pragma once
// The same calls as the benchmark makes with our layer, written straight on
// libre's sipsess API: callee answers 100, 180 and 200; caller times INVITE
// to 200 (and ACK sent).

#include <string>
#include <vector>

// How the calling thread hands each call to the caller's libre thread.
enum class RawPlacing {
    Posted,   // posted, as from inside that thread: nobody waits for sipsess_connect
    Waiting,  // a bare mqueue_push of the request, then waiting on a condition
              // variable for sipsess_connect's answer, as a blocking call does
};

// Answers the set-up times in milliseconds of `calls` sequential calls over
// "udp" or "tcp"; empty on failure.
std::vector<double> rawLibreSetupTimes(const std::string& transport, int calls, RawPlacing placing = RawPlacing::Posted);
