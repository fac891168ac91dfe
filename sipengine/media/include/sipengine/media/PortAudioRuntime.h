#pragma once
// PortAudio's one initialisation for the whole program.
//
// Pa_Initialize opens every host interface PortAudio was built with. One of
// them, JACK, opens a lock file in /dev/shm and can wait on it for ever when
// a JACK client was killed while holding it. The program must not hang on
// that: the initialisation runs on a thread of its own, and a caller waits
// for it a bounded time, then goes on without sound (with one log line). The
// first caller to give up makes later ones give up at once; should the
// initialisation finish after all, sound is there from then on.

#include <chrono>
#include <functional>
#include <memory>

namespace lumoro::media {

class PortAudioRuntime {
public:
    using Initialise = std::function<bool()>;

    // The program's runtime, over Pa_Initialize.
    static PortAudioRuntime& shared();

    explicit PortAudioRuntime(Initialise initialise, std::chrono::milliseconds bound = std::chrono::seconds(5));
    ~PortAudioRuntime();

    // Starts the initialisation if it has not started; returns at once.
    void start();

    // Whether PortAudio is usable, starting the initialisation if needed and
    // waiting for it at most the bound (no wait once a caller gave up).
    bool ready();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace lumoro::media
