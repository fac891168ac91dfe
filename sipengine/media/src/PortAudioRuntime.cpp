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
    std::chrono::milliseconds bound;
    std::mutex mutex;
    std::condition_variable finished;
    Phase phase = Phase::NotStarted;
    bool gaveUp = false;
};

PortAudioRuntime& PortAudioRuntime::shared()
{
    // Never destroyed: a thread still inside Pa_Initialize may outlive main.
    static auto* runtime = new PortAudioRuntime([] {
        const PaError error = Pa_Initialize();
        if (error != paNoError) LUM_LOG_ERROR("PortAudio: %s", Pa_GetErrorText(error));
        return error == paNoError;
    });
    return *runtime;
}

PortAudioRuntime::PortAudioRuntime(Initialise initialise, std::chrono::milliseconds bound)
    : state_(std::make_shared<State>())
{
    state_->initialise = std::move(initialise);
    state_->bound = bound;
}

PortAudioRuntime::~PortAudioRuntime() = default;

void PortAudioRuntime::start()
{
    std::lock_guard lock(state_->mutex);
    if (state_->phase != State::Phase::NotStarted) return;
    state_->phase = State::Phase::Running;
    // The thread holds the state, so a runtime may go while it still runs.
    std::thread([state = state_] {
        const bool ok = state->initialise();
        std::lock_guard lock(state->mutex);
        state->phase = ok ? State::Phase::Ready : State::Phase::Failed;
        if (ok && state->gaveUp) LUM_LOG_WARN("PortAudio: the sound interfaces opened late; sound is back");
        state->finished.notify_all();
    }).detach();
}

bool PortAudioRuntime::ready()
{
    start();
    std::unique_lock lock(state_->mutex);
    auto done = [this] { return state_->phase != State::Phase::Running; };
    if (!state_->gaveUp && !state_->finished.wait_for(lock, state_->bound, done)) {
        state_->gaveUp = true;
        LUM_LOG_ERROR("PortAudio: the sound interfaces did not open within %lld ms; going on without sound "
                      "(a JACK client killed while holding /dev/shm/jack_db-%d leaves a lock that blocks them)",
                      static_cast<long long>(state_->bound.count()), static_cast<int>(getuid()));
    }
    return state_->phase == State::Phase::Ready;
}

}  // namespace lumoro::media
