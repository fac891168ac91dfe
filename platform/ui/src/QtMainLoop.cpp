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
        // Made under the lock that event() takes before reading it: the hand-over
        // through Qt's own queue is invisible to the thread sanitizer.
        if (!wakePending_) {
            wakePending_ = true;
            wake = new QEvent(kWakeEvent);
        }
    }
    if (wake) QCoreApplication::postEvent(this, wake);
}

void QtMainLoop::postAfter(std::chrono::nanoseconds delay, Task task) {
    auto ms = std::max<long long>(0, (delay.count() + 999999) / 1000000);
    // Timers belong to the main thread; arm this one from there.
    post([this, ms, task = std::move(task)]() mutable {
        // The default coarse timer has 5 % slack; keep short delays precise.
        Qt::TimerType type = ms < 1000 ? Qt::PreciseTimer : Qt::CoarseTimer;
        QTimer::singleShot(std::chrono::milliseconds(ms), type, this, std::move(task));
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
