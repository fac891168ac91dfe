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
//
// PortAudio stays up only while someone holds it. Listing the sound
// interfaces opens every ALSA device the configuration names, and with them
// their plugins and what those bring (the AC-3 encoder's FFmpeg and its
// dozens of codec libraries, JACK's client): megabytes a program at rest has
// no use for. A while after the last hold goes (so that a listing device by
// device, or a device opened just after it was listed, initialises once)
// PortAudio is ended, which lets ALSA unload them; the next hold initialises
// it again.

#include <chrono>
#include <functional>
#include <memory>

namespace lumoro::media {

class PortAudioRuntime {
public:
    using Initialise = std::function<bool()>;
    using Terminate = std::function<void()>;
    // PortAudio stays usable while one of these lives.
    using Hold = std::shared_ptr<void>;

    // The program's runtime, over Pa_Initialize and Pa_Terminate.
    static PortAudioRuntime& shared();

    explicit PortAudioRuntime(Initialise initialise, std::chrono::milliseconds bound = std::chrono::seconds(5),
                              Terminate terminate = {}, std::chrono::milliseconds linger = {});
    ~PortAudioRuntime();

    // Starts the initialisation if it has not started; returns at once.
    void start();

    // A hold on PortAudio while it is usable, starting the initialisation if
    // needed and waiting for it at most the bound (no wait once a caller gave
    // up); empty when it is not usable.
    Hold acquire();

private:
    struct State;
    void startLocked();
    static void release(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};

}  // namespace lumoro::media
