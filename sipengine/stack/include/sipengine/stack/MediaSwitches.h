#pragma once
// Process-wide media switches read when a call's media lines are set up.
// Plain atomics: written by the engine's threads and by the stack thread
// when an incoming offer decides the audio path.

#include <atomic>

namespace lumoro::stack {

struct MediaSwitches {
    // Video lines may use ICE (start value on).
    static std::atomic<int>& videoIce();
    // Audio lines use ICE, i.e. peer-to-peer audio (start value off).
    static std::atomic<int>& audioP2p();
    // Packet-loss concealment of audio streams; follows the audio path an
    // incoming offer decides.
    static std::atomic<int>& audioPlc();
};

}  // namespace lumoro::stack
