/*
 * Passes tasks to the one installed main loop through a single mutex-guarded state. Tasks posted
 * before the first loop is installed are kept and handed over by installMainLoop; tasks posted
 * after the loop is withdrawn are dropped. The thread that installs a loop counts as the main
 * thread, and the calls that may run a task in place test for it.
 */
#include "platform/core/MainQueue.h"

#include "PostAndWait.h"
#include "platform/core/Log.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {
namespace {

struct PendingTask {
    std::chrono::nanoseconds delay;
    Task task;
};

struct MainState {
    std::mutex mutex;
    MainLoop* loop = nullptr;
    std::thread::id mainThread;
    bool everInstalled = false;
    std::vector<PendingTask> beforeInstall;
};

MainState& state() {
    // Allocated once and not deleted, so a post made during static destruction still finds a live
    // mutex.
    static MainState* instance = new MainState();
    return *instance;
}

void postDelayed(std::chrono::nanoseconds delay, Task task) {
    MainState& st = state();
    std::unique_lock lock(st.mutex);
    if (st.loop) {
        // Posting under the lock keeps the loop alive until the post is done:
        // uninstalling (the loop's destructor) waits for it.
        if (delay.count() <= 0) st.loop->post(std::move(task));
        else st.loop->postAfter(delay, std::move(task));
        return;
    }
    if (!st.everInstalled) st.beforeInstall.push_back({delay, std::move(task)});
    // After the loop has gone the application is shutting down: drop.
}

}  // namespace

void installMainLoop(MainLoop* loop) {
    MainState& st = state();
    std::vector<PendingTask> pending;
    {
        std::lock_guard lock(st.mutex);
        st.loop = loop;
        if (loop) {
            st.mainThread = std::this_thread::get_id();
            st.everInstalled = true;
            pending.swap(st.beforeInstall);
        }
    }
    // Posted only after the lock is released: postDelayed takes the same non-recursive mutex. Each
    // kept task is handed over with its full delay, so the time spent waiting for a loop does not
    // count towards it.
    for (auto& p : pending) postDelayed(p.delay, std::move(p.task));
}

bool isMainThread() {
    MainState& st = state();
    std::lock_guard lock(st.mutex);
    return st.everInstalled && st.mainThread == std::this_thread::get_id();
}

bool hasMainLoop() {
    std::lock_guard lock(state().mutex);
    return state().loop != nullptr;
}

void dispatchMain(Task task) { postDelayed(std::chrono::nanoseconds(0), std::move(task)); }

void dispatchMainAfter(double seconds, Task task) {
    // Truncated to whole nanoseconds: 0.25 becomes 250000000. Zero, negative and NaN input all
    // become 0, which takes the undelayed path.
    auto delay = std::chrono::nanoseconds(static_cast<long long>(seconds > 0 ? seconds * 1e9 : 0));
    postDelayed(delay, std::move(task));
}

void dispatchMainSync(const Task& task) {
    // Waiting here would block the very thread that has to run the task. On other threads a call
    // made before the first install blocks until a loop is installed and reaches the task.
    if (isMainThread()) {
        task();
        return;
    }
    if (!detail::postAndWait([](Task wrapped) { dispatchMain(std::move(wrapped)); }, task))
        LUM_LOG_WARN("a task for the main thread was not run: the main queue has gone");
}

void runOnMainQueue(Task task) {
    if (isMainThread()) task();
    else dispatchMain(std::move(task));
}

}  // namespace plat
