#pragma once
// What the task list needs of the chat store: one row per started task,
// written or replaced, deleted, and all read back (the completion on the
// main queue). Writes are queued and report nothing.

#include <cstdint>
#include <functional>
#include <vector>

#include "chat/engine/StoredTask.h"

namespace lumoro {

class TaskStoreLink {
public:
    virtual ~TaskStoreLink() = default;
    virtual void insertTask(const StoredTask& task) = 0;
    virtual void removeTask(uint32_t taskId) = 0;
    virtual void selectTasks(std::function<void(std::vector<StoredTask>)> completion) = 0;
};

}  // namespace lumoro
