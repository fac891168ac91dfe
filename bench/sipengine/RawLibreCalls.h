#pragma once
// The same calls as the benchmark makes with our layer, written straight on
// libre's sipsess API: callee answers 100, 180 and 200; caller times INVITE
// to 200 (and ACK sent).

#include <string>
#include <vector>

// Answers the set-up times in milliseconds of `calls` sequential calls over
// "udp" or "tcp"; empty on failure.
std::vector<double> rawLibreSetupTimes(const std::string& transport, int calls);
