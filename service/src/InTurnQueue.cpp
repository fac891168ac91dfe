#include "service/InTurnQueue.h"

#include <atomic>

namespace lumoro {

InTurnQueue::InTurnQueue() : state_(std::make_shared<State>()) {}

InTurnQueue::~InTurnQueue() {
    std::lock_guard guard(state_->mutex);
    state_->queued.clear();
    state_->closed = true;
}

void InTurnQueue::add(Work work) {
    {
        std::lock_guard guard(state_->mutex);
        state_->queued.push_back(std::move(work));
        if (state_->running) return;
        state_->running = true;
    }
    startNext(state_);
}

size_t InTurnQueue::waiting() const {
    std::lock_guard guard(state_->mutex);
    return state_->queued.size() + (state_->running ? 1 : 0);
}

// Called with `running` set: hands the first queued piece its end, which
// starts the next one, or clears `running` when none is left.
void InTurnQueue::startNext(const std::shared_ptr<State>& state) {
    Work work;
    {
        std::lock_guard guard(state->mutex);
        if (state->queued.empty() || state->closed) {
            state->running = false;
            return;
        }
        work = std::move(state->queued.front());
        state->queued.pop_front();
    }
    auto ended = std::make_shared<std::atomic<bool>>(false);
    work([state, ended] {
        if (!ended->exchange(true)) startNext(state);
    });
}

}  // namespace lumoro
