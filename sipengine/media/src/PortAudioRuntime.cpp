/*
 * Opens PortAudio on a detached thread and shares it through counted holds, so a blocked sound
 * system delays a caller only for a bounded time. acquire() starts the opening, waits, and returns
 * a hold or null; dropping the last hold ends PortAudio after a linger. The shared State carries
 * the phase, the hold count and both condition variables under one mutex, and the threads and
 * holds keep it alive.
 */
#include "sipengine/media/PortAudioRuntime.h"

#include <portaudio.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"

namespace lumoro::media {

struct PortAudioRuntime::State {
    enum class Phase { NotStarted, Running, Ready, Failed };

    Initialise initialise;
    Terminate terminate;
    std::chrono::milliseconds bound;
    std::chrono::milliseconds linger;
    std::mutex mutex;
    std::condition_variable finished;
    std::condition_variable heldAgain;
    Phase phase = Phase::NotStarted;
    // Set once an acquire() has waited out bound; later ones then return at once instead of
    // waiting again.
    bool gaveUp = false;
    int holds = 0;
    unsigned long releases = 0;  // tells a lingering end that a later one took over

    // Under the mutex.
    void end()
    {
        // A usable PortAudio goes back to NotStarted, so the next acquire() opens it again. Failed
        // is left as it is, which makes a failed opening final.
        if (holds > 0 || phase != Phase::Ready) return;
        if (terminate) terminate();
        phase = Phase::NotStarted;
        gaveUp = false;
    }
};

// The last hold gone ends a usable PortAudio once it has lingered unheld.
void PortAudioRuntime::release(const std::shared_ptr<State>& state)
{
    std::lock_guard lock(state->mutex);
    if (--state->holds > 0) return;
    if (state->linger.count() <= 0) {
        state->end();
        return;
    }
    // With a 3 s linger, a release at 0 s, a new hold at 1 s and its release at 2 s end PortAudio
    // at 5 s: the first thread sees the new hold or the changed count and leaves the end to the
    // second.
    const unsigned long thisRelease = ++state->releases;
    std::thread([state, thisRelease] {
        std::unique_lock lock(state->mutex);
        const bool taken = state->heldAgain.wait_for(
            lock, state->linger, [&] { return state->holds > 0 || state->releases != thisRelease; });
        if (!taken) state->end();
    }).detach();
}

PortAudioRuntime& PortAudioRuntime::shared()
{
    // Never destroyed: a thread still inside Pa_Initialize may outlive main.
    static auto* runtime = new PortAudioRuntime([] {
        const PaError error = Pa_Initialize();
        if (error != paNoError) LUM_LOG_ERROR("PortAudio: %s", Pa_GetErrorText(error));
        return error == paNoError;
    }, std::chrono::seconds(5), [] { Pa_Terminate(); }, std::chrono::seconds(3));
    return *runtime;
}

PortAudioRuntime::PortAudioRuntime(Initialise initialise, std::chrono::milliseconds bound, Terminate terminate,
                                   std::chrono::milliseconds linger)
    : state_(std::make_shared<State>())
{
    state_->initialise = std::move(initialise);
    state_->terminate = std::move(terminate);
    state_->bound = bound;
    state_->linger = linger;
}

PortAudioRuntime::~PortAudioRuntime() = default;

void PortAudioRuntime::start()
{
    std::lock_guard lock(state_->mutex);
    startLocked();
}

void PortAudioRuntime::startLocked()
{
    if (state_->phase != State::Phase::NotStarted) return;
    state_->phase = State::Phase::Running;
    // The thread holds the state, so a runtime may go while it still runs.
    std::thread([state = state_] {
        // Runs without the mutex, so that acquire() can time out while it blocks.
        const bool ok = state->initialise();
        std::lock_guard lock(state->mutex);
        state->phase = ok ? State::Phase::Ready : State::Phase::Failed;
        if (ok && state->gaveUp) LUM_LOG_WARN("PortAudio: the sound interfaces opened late; sound is back");
        state->finished.notify_all();
    }).detach();
}

PortAudioRuntime::Hold PortAudioRuntime::acquire()
{
    std::unique_lock lock(state_->mutex);
    startLocked();
    auto done = [this] { return state_->phase != State::Phase::Running; };
    if (!state_->gaveUp && !state_->finished.wait_for(lock, state_->bound, done)) {
        state_->gaveUp = true;
        LUM_LOG_ERROR("PortAudio: the sound interfaces did not open within %lld ms; going on without sound "
                      "(a JACK client killed while holding /dev/shm/jack_db-%d leaves a lock that blocks them)",
                      static_cast<long long>(state_->bound.count()), static_cast<int>(getuid()));
    }
    // Covers both a failed opening and one still running.
    if (state_->phase != State::Phase::Ready) return nullptr;
    ++state_->holds;
    state_->heldAgain.notify_all();
    // The pointer only makes the hold non-null; the deleter does the work and keeps the state
    // alive past the runtime.
    return Hold(state_.get(), [state = state_](void*) { release(state); });
}

}  // namespace lumoro::media
