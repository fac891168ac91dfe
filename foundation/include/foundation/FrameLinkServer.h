#pragma once
// The receiving side of the local TCP frame link. It listens on the loopback
// address only, serves one peer at a time and hands what the peer sends to
// the data callback, in pieces of a little over 400000 bytes at most; a call
// with no buffer and length 0 says the peer has gone.

#include <cstdint>
#include <functional>

namespace lumoro {

using FrameLinkDataCallback = std::function<void(const uint8_t* data, int length)>;

// Runs the server on the calling thread until stopTCPServer. Answers 0 after
// a stop, -1 (logged) when the socket cannot be made, bound or listened on.
int initTCPServer(uint16_t port);
// Asks the server to end and waits 300 ms; the server notices within a
// tenth of a second, also while it waits for a peer or for data.
void stopTCPServer();
bool getTCPServerStarted();
bool getHasPeerConnection();
// Registers the one data callback (runs on the server's thread); answers 0.
int setDataCallback(FrameLinkDataCallback callback);

}  // namespace lumoro
