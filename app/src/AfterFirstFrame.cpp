/*
 * Holds tasks until begin(), which runs openLibraries_ on a separate thread and then the tasks, in
 * the order added, on the main queue; later tasks go straight to that queue.
 */
#include "app/AfterFirstFrame.h"

#include <thread>

#include "platform/core/MainQueue.h"

namespace lumoro {

void AfterFirstFrame::add(std::function<void()> task) {
    if (begun_)
        plat::dispatchMain(std::move(task));
    else
        tasks_.push_back(std::move(task));
}

void AfterFirstFrame::begin() {
    if (begun_) return;
    begun_ = true;
    std::thread([open = openLibraries_, tasks = std::move(tasks_)]() mutable {
        if (open) open();
        plat::dispatchMain([tasks = std::move(tasks)] {
            for (const auto& task : tasks) task();
        });
    }).detach();
}

}  // namespace lumoro
