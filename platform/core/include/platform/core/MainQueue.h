#pragma once
// The main queue: a run loop owned by the main thread. Exactly one MainLoop is
// installed at a time; the thread that installs it is the main thread. Tests
// install a PlainMainLoop, the application installs the UI toolkit's loop.
// Nothing else spins a loop of its own.

#include <chrono>
#include <functional>

#include "platform/core/Task.h"

namespace plat {

class MainLoop {
public:
    virtual ~MainLoop() = default;
    // Queue a task to run on the main thread, after every task already queued.
    virtual void post(Task task) = 0;
    // Queue a task to run on the main thread once the delay has passed.
    virtual void postAfter(std::chrono::nanoseconds delay, Task task) = 0;
};

// Makes `loop` the main queue and the calling thread the main thread. Tasks
// posted before any loop was installed are handed to it now. Passing nullptr
// uninstalls; later posts are dropped.
void installMainLoop(MainLoop* loop);
bool isMainThread();
bool hasMainLoop();

// Always asynchronous, also from the main thread.
void dispatchMain(Task task);
void dispatchMainAfter(double seconds, Task task);
// Runs inline on the main thread; elsewhere blocks until it ran there (or a gone main queue dropped it).
void dispatchMainSync(const Task& task);
// Inline when already on the main thread, queued otherwise.
void runOnMainQueue(Task task);

}  // namespace plat
