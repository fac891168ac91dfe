#pragma once
// The persistent task list: runs tasks on the stage queue, stores a task
// when it reports its start and removes it when it reports its completion;
// `executeAll` runs again every task the store still holds (at the first
// load of the dialogs). Of tasks with the same kind and key (reading one
// conversation's history) one is kept: a new one replaces the one before,
// row and all.
//
// Task ids come from the user default "request_task_id", drawn under a lock:
// each is the stored value plus one, written back and synchronised at once.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "chat/engine/ITaskRequest.h"
#include "chat/engine/TaskStoreLink.h"
#include "foundation/UnsetLinks.h"

namespace plat {
class UserDefaults;
}

namespace lumoro {

class OVTaskRequest : public TaskObserver, public std::enable_shared_from_this<OVTaskRequest> {
public:
    static constexpr const char* kTaskIdKey = "request_task_id";

    static std::shared_ptr<OVTaskRequest> instance();

    // Where tasks are stored (null: nowhere) and where ids are counted
    // (null: the standard defaults).
    static void setStore(std::shared_ptr<TaskStoreLink> store);
    static UnsetLinks missing();
    static void setDefaults(plat::UserDefaults* defaults);

    // Moved to the stage queue.
    static void addTask(const std::shared_ptr<ITaskRequest>& task);
    static void removeTask(const std::shared_ptr<ITaskRequest>& task);
    // Reads every stored task and hands each, in the order read, to addTask.
    static void executeAll();
    static uint64_t futureTaskId();

    // The tasks started and not yet removed (waits for the stage queue).
    std::vector<std::shared_ptr<ITaskRequest>> tasks() const;
    // Forgets every task in memory (rows stay); for a new account and tests.
    void reset();

    void didCompleteTaskRequest(const std::shared_ptr<ITaskRequest>& task) override;
    void didStartTaskRequest(const std::shared_ptr<ITaskRequest>& task) override;
    void didCancelledTask(const std::shared_ptr<ITaskRequest>& task) override;

private:
    void add(const std::shared_ptr<ITaskRequest>& task);
    void remove(const std::shared_ptr<ITaskRequest>& task);
    static std::shared_ptr<TaskStoreLink> store();

    std::vector<std::shared_ptr<ITaskRequest>> tasks_;  // on the stage queue only
};

}  // namespace lumoro
