#include "QtMainLoop.h"

#include <QCoreApplication>
#include <QTimer>
#include <cmath>

namespace plat {

const QEvent::Type QtMainLoop::kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

QtMainLoop::QtMainLoop() = default;
QtMainLoop::~QtMainLoop() = default;

void QtMainLoop::post(Task task) {
    QEvent* wake = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
        // The wake event is made by Qt (a copy of a local one), like the
        // events Qt posts itself: an application-wide event filter reads it
        // on the main thread before event() takes this lock, and Qt's queue
        // hands it over through a futex the thread sanitizer cannot follow
        // (docs/tests.md, "ThreadSanitizer build").
        if (!wakePending_) {
            wakePending_ = true;
            wake = QEvent(kWakeEvent).clone();
        }
    }
    if (wake) QCoreApplication::postEvent(this, wake);
}

void QtMainLoop::postAfter(std::chrono::nanoseconds delay, Task task) {
    const auto deadline = std::chrono::steady_clock::now() + delay;
    // Timers belong to the main thread; arm this one from there.
    post([this, deadline, task = std::move(task)]() mutable { armTimer(deadline, std::move(task)); });
}

void QtMainLoop::armTimer(std::chrono::steady_clock::time_point deadline, Task task) {
    const auto left = deadline - std::chrono::steady_clock::now();
    auto ms = std::max<long long>(0, (std::chrono::duration_cast<std::chrono::nanoseconds>(left).count() + 999999) / 1000000);
    // The default coarse timer has 5 % slack either way; keep short delays
    // precise, and never run a task before its time: a coarse timer that
    // fired early is armed again for what is left.
    Qt::TimerType type = ms < 1000 ? Qt::PreciseTimer : Qt::CoarseTimer;
    QTimer::singleShot(std::chrono::milliseconds(ms), type, this, [this, deadline, task = std::move(task)]() mutable {
        if (std::chrono::steady_clock::now() < deadline) armTimer(deadline, std::move(task));
        else task();
    });
}

bool QtMainLoop::event(QEvent* event) {
    { std::lock_guard<std::mutex> lock(mutex_); }
    if (event->type() != kWakeEvent) return QObject::event(event);
    drain();
    return true;
}

void QtMainLoop::drain() {
    std::deque<Task> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(tasks_);
        wakePending_ = false;
    }
    // Tasks posted while these run go into the next batch, after them.
    for (auto& task : batch)
        if (task) task();
}

}  // namespace plat
