#pragma once
// Work that must reach its far end in the order it was given: each piece
// starts only once the one before it has ended. The texts a user sends go
// this way, so that a later text, on a connection of its own, never
// overtakes an earlier one on the way to the service.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace lumoro {

class InTurnQueue {
public:
    // Ends the piece it was handed to; a second call does nothing.
    using Done = std::function<void()>;
    using Work = std::function<void(Done done)>;

    InTurnQueue();
    // Pieces still queued never start: they belong to the owner that goes.
    ~InTurnQueue();
    InTurnQueue(const InTurnQueue&) = delete;
    InTurnQueue& operator=(const InTurnQueue&) = delete;
    // Runs `work` now when nothing runs, else after the pieces before it.
    void add(Work work);
    // Pieces given and not yet ended, the running one included.
    size_t waiting() const;

private:
    struct State {
        mutable std::mutex mutex;
        std::deque<Work> queued;
        bool running = false;
        bool closed = false;
    };
    static void startNext(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};

}  // namespace lumoro
