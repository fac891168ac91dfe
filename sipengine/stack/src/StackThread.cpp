#include "StackThread.h"

#include <mutex>

#include "LibreIncludes.h"
#include "platform/core/Log.h"

namespace lumoro::stack {

namespace {

void initLibreOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        int err = libre_init();
        if (err) LUM_LOG_ERROR("libre_init failed: %d", err);
    });
}

}  // namespace

StackThread::~StackThread() {
    if (thread_.joinable()) stop([](std::function<void()> done) { done(); });
}

int StackThread::start(std::function<int()> setUp) {
    if (running_) return EALREADY;
    initLibreOnce();
    std::promise<int> started;
    auto result = started.get_future();
    thread_ = std::thread([this, setUp, &started] { run(setUp, started); });
    int err = result.get();
    if (err) {
        thread_.join();
        return err;
    }
    return 0;
}

void StackThread::run(std::function<int()> setUp, std::promise<int>& started) {
    threadId_ = std::this_thread::get_id();
    int err = re_thread_init();
    if (err && err != EALREADY) {
        started.set_value(err);
        return;
    }
    err = mqueue_alloc(&queue_, &StackThread::onMessage, this);
    if (!err) err = setUp();
    if (err) {
        queue_ = static_cast<struct mqueue*>(mem_deref(queue_));
        re_thread_close();
        started.set_value(err);
        return;
    }
    running_ = true;
    started.set_value(0);
    re_main(nullptr);
    {
        std::lock_guard wakeLock(wakeMutex_);
        std::lock_guard lock(queueMutex_);
        running_ = false;
        queue_ = static_cast<struct mqueue*>(mem_deref(queue_));
    }
    // Work that arrived while the loop was closing still runs, so no caller
    // waits for ever; it finds the stack gone and refuses.
    drain();
    re_thread_close();
}

void StackThread::stop(std::function<void(std::function<void()> done)> tearDown) {
    if (!thread_.joinable()) return;
    if (running_) {
        push([tearDown] { tearDown([] { re_cancel(); }); });
    }
    thread_.join();
}

bool StackThread::push(std::function<void()> work) {
    // Pushers take turns on wakeMutex_, so a failed wake still finds its
    // work last in the list; the loop is woken with queueMutex_ free, since
    // the woken loop takes it at once and, finding it held, would sleep
    // again until the pusher let go.
    std::lock_guard wakeLock(wakeMutex_);
    std::unique_lock lock(queueMutex_);
    if (!running_) return false;
    const bool wake = pending_.empty();
    pending_.push_back(std::move(work));
    lock.unlock();
    if (!wake || mqueue_push(queue_, 0, nullptr) == 0) return true;
    lock.lock();
    if (pending_.empty()) return true;  // the loop was awake and took it
    pending_.pop_back();
    return false;
}

void StackThread::post(std::function<void()> work) {
    if (!push(std::move(work))) LUM_LOG_WARN("stack thread not running, work dropped");
}

bool StackThread::isStackThread() const { return std::this_thread::get_id() == threadId_; }

void StackThread::onMessage(int, void*, void* arg) { static_cast<StackThread*>(arg)->drain(); }

void StackThread::drain() {
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(queueMutex_);
            if (pending_.empty()) return;
            work = std::move(pending_.front());
            pending_.pop_front();
        }
        work();
    }
}

}  // namespace lumoro::stack
