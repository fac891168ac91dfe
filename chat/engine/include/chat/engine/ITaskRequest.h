#pragma once
// A task that must survive a restart, and the observer that runs it
// (OVTaskRequest): a task reports its start (so it is stored) and its
// completion (so it is removed).

#include <cstdint>
#include <memory>
#include <string>

#include "chat/engine/StoredTask.h"

namespace lumoro {

class ITaskRequest;

class TaskObserver {
public:
    virtual ~TaskObserver() = default;
    virtual void didCompleteTaskRequest(const std::shared_ptr<ITaskRequest>& task) = 0;
    virtual void didStartTaskRequest(const std::shared_ptr<ITaskRequest>& task) = 0;
    virtual void didCancelledTask(const std::shared_ptr<ITaskRequest>& task) = 0;
};

class ITaskRequest : public std::enable_shared_from_this<ITaskRequest> {
public:
    virtual ~ITaskRequest() = default;

    virtual void execute() = 0;
    virtual void deleteTask() = 0;

    std::shared_ptr<TaskObserver> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<TaskObserver> observer) { delegate_ = std::move(observer); }

    const TaskParams& params() const { return params_; }
    uint64_t taskId() const { return taskId_; }
    // The class name kept beside the parameters ("extender").
    virtual std::string kind() const = 0;
    // Tasks of one kind with the same key do the same work: only the newest
    // of them is kept.
    virtual std::string key() const = 0;

protected:
    ITaskRequest(TaskParams params, uint64_t taskId) : params_(std::move(params)), taskId_(taskId) {}

private:
    TaskParams params_;
    uint64_t taskId_;
    std::shared_ptr<TaskObserver> delegate_;  // held strongly
};

}  // namespace lumoro
