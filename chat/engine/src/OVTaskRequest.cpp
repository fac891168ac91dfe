/*
 * Keeps the list of running tasks and mirrors it in a store, so that unfinished work can be
 * started again from its stored rows. A task is added and executed on the stage queue, its start
 * report writes a row, and its completion removes both the row and the list entry. tasks_ is
 * touched on the stage queue alone, while the store and defaults links are shared by all instances
 * under a mutex of their own.
 */
#include "chat/engine/OVTaskRequest.h"

#include <algorithm>

#include "chat/engine/ASQueue.h"
#include "chat/engine/ReadHistroryTask.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {
namespace {

struct Neighbours {
    std::mutex mutex;
    std::shared_ptr<TaskStoreLink> store;
    // Not owned: whoever sets it must keep it alive while ids are being handed out.
    plat::UserDefaults* defaults = nullptr;
};

Neighbours& neighbours() {
    static Neighbours* shared = new Neighbours();
    return *shared;
}

// The id is cut to 32 bits here and in the same way in remove, so both name the same row.
StoredTask storedForm(const ITaskRequest& task) {
    return StoredTask{static_cast<uint32_t>(task.taskId()), task.kind(), task.params()};
}

}  // namespace

std::shared_ptr<OVTaskRequest> OVTaskRequest::instance() {
    static const std::shared_ptr<OVTaskRequest> shared = std::make_shared<OVTaskRequest>();
    return shared;
}

void OVTaskRequest::setStore(std::shared_ptr<TaskStoreLink> store) {
    std::lock_guard guard(neighbours().mutex);
    neighbours().store = std::move(store);
}

UnsetLinks OVTaskRequest::missing() {
    UnsetLinks unset;
    // The defaults are not reported, because futureTaskId falls back to the standard ones.
    noteUnset(unset, "OVTaskRequest.setStore", store());
    return unset;
}

void OVTaskRequest::setDefaults(plat::UserDefaults* defaults) {
    std::lock_guard guard(neighbours().mutex);
    neighbours().defaults = defaults;
}

std::shared_ptr<TaskStoreLink> OVTaskRequest::store() {
    std::lock_guard guard(neighbours().mutex);
    return neighbours().store;
}

// Ids start at 1, and a negative stored value counts as 0. The lock spans reading, adding and
// writing back, without which two threads could be given the same id.
uint64_t OVTaskRequest::futureTaskId() {
    std::lock_guard guard(neighbours().mutex);
    plat::UserDefaults& defaults = neighbours().defaults ? *neighbours().defaults : plat::UserDefaults::standard();
    const uint64_t id = static_cast<uint64_t>(std::max<int64_t>(0, defaults.integer(kTaskIdKey, 0))) + 1;
    defaults.set(kTaskIdKey, id);
    defaults.synchronize();
    return id;
}

void OVTaskRequest::addTask(const std::shared_ptr<ITaskRequest>& task) {
    ASQueue::dispatchOnStageQueue([task] { instance()->add(task); });
}

void OVTaskRequest::removeTask(const std::shared_ptr<ITaskRequest>& task) {
    ASQueue::dispatchOnStageQueue([task] { instance()->remove(task); });
}

void OVTaskRequest::executeAll() {
    auto link = store();
    if (!link) return;
    link->selectTasks([](std::vector<StoredTask> rows) {
        // The tasks are created on the main queue, and addTask then hands each to the stage queue.
        plat::runOnMainQueue([rows = std::move(rows)] {
            for (const StoredTask& row : rows) {
                if (row.name != ReadHistroryTask::kKind) {
                    LUM_LOG_WARN("The stored task %u names the kind %s, which this program does not make; skipped",
                                 row.taskId, row.name.c_str());
                    continue;
                }
                // The stored id is passed on, so the restarted task stands for the row it came
                // from.
                addTask(ReadHistroryTask::initWithParams(row.params, row.taskId));
            }
        });
    });
}

std::vector<std::shared_ptr<ITaskRequest>> OVTaskRequest::tasks() const {
    std::vector<std::shared_ptr<ITaskRequest>> copy;
    // The final true makes the call wait, which the capture of a local by reference depends on.
    ASQueue::dispatchOnStageQueue([&] { copy = tasks_; }, true);
    return copy;
}

void OVTaskRequest::reset() {
    ASQueue::dispatchOnStageQueue([this] { tasks_.clear(); }, true);
}

void OVTaskRequest::add(const std::shared_ptr<ITaskRequest>& task) {
    if (!task || std::find(tasks_.begin(), tasks_.end(), task) != tasks_.end()) return;
    // The same work asked for again: the newer task takes the older one's place.
    auto same = std::find_if(tasks_.begin(), tasks_.end(), [&](const std::shared_ptr<ITaskRequest>& held) {
        return held->kind() == task->kind() && held->key() == task->key();
    });
    if (same != tasks_.end()) remove(*same);
    tasks_.push_back(task);
    // The delegate is set before execute, so that a task reporting from within execute already
    // reaches this object.
    task->setDelegate(shared_from_this());
    task->execute();
}

void OVTaskRequest::remove(const std::shared_ptr<ITaskRequest>& task) {
    if (!task) return;
    if (auto link = store()) link->removeTask(static_cast<uint32_t>(task->taskId()));
    tasks_.erase(std::remove(tasks_.begin(), tasks_.end(), task), tasks_.end());
    task->deleteTask();
}

void OVTaskRequest::didStartTaskRequest(const std::shared_ptr<ITaskRequest>& task) {
    ASQueue::dispatchOnStageQueue([task] {
        // Without a store the task still runs but leaves no row to restart from.
        if (auto link = store()) link->insertTask(storedForm(*task));
    });
}

void OVTaskRequest::didCompleteTaskRequest(const std::shared_ptr<ITaskRequest>& task) {
    ASQueue::dispatchOnStageQueue([task] { instance()->remove(task); });
}

void OVTaskRequest::didCancelledTask(const std::shared_ptr<ITaskRequest>&) {}

}  // namespace lumoro
