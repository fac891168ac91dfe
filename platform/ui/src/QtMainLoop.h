#pragma once
// The main queue on Qt's event loop: one mutex-protected deque drained by a
// single coalesced wake-up event, so a burst of posts costs one event.

#include <QEvent>
#include <QObject>
#include <chrono>
#include <deque>
#include <mutex>

#include "platform/core/MainQueue.h"

namespace plat {

class QtMainLoop : public QObject, public MainLoop {
public:
    QtMainLoop();
    ~QtMainLoop() override;

    void post(Task task) override;
    void postAfter(std::chrono::nanoseconds delay, Task task) override;

    bool event(QEvent* event) override;

private:
    void drain();
    void armTimer(std::chrono::steady_clock::time_point deadline, Task task);

    static const QEvent::Type kWakeEvent;
    std::mutex mutex_;
    std::deque<Task> tasks_;
    bool wakePending_ = false;
};

}  // namespace plat
