#pragma once
// The `rtp` mode: one conference stream on a loopback RTP session towards
// --remote-port, optionally sending a virtual camera through the
// hardware-encoding bridge; prints "READY port=<n>", every in-call data
// frame it receives ("DATA ..."), every tenth decoded picture's size and
// centre colour ("PICTURE ..."), and at the end its counters ("RESULT ...").
// The `sip` mode prints the pictures of its call's main line the same way.
// Also what both modes share: the data lines and the result line.

#include <atomic>
#include <memory>

#include "PeerOptions.h"
#include "videoengine/ConferenceStream.h"

namespace peer {

// Prints each in-call data frame the engine raises.
void printDataFrames();
// Prints every tenth picture the stream decodes, its size and centre
// colour; the count of pictures comes back.
std::shared_ptr<std::atomic<uint64_t>> printPictures(lumoro::video::VideoStream& stream);
// The result line of a stream, with the pictures its decoder showed.
void printResult(const lumoro::videoengine::ConferenceStream& stream, uint64_t pictures, uint64_t keyRequests);
int runRtp(const Options& options);

}  // namespace peer
