#pragma once
// Dispatch queues: named serial queues that know when they are current, the
// global concurrent queue, and an adapter over the main queue.

#include <memory>
#include <string>

#include "platform/core/Task.h"

namespace plat {

class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    virtual ~DispatchQueue() = default;

    virtual void async(Task task) = 0;
    // Runs the task and waits for it; inline when this queue is current.
    virtual void sync(const Task& task);
    virtual void after(double seconds, Task task);
    // True while the calling thread runs a task of this queue.
    virtual bool isCurrent() const = 0;
    const std::string& label() const { return label_; }

    static std::shared_ptr<DispatchQueue> serial(std::string label);
    static std::shared_ptr<DispatchQueue> main();
    static std::shared_ptr<DispatchQueue> global();
    // Blocks until the global queue has no task left, queued or running,
    // counting the tasks its tasks queue meanwhile. A process calls it before
    // it takes down what those tasks may use (the toolkit, as the
    // application ends). Never from a task of the global queue itself.
    static void drainGlobal();
    // The serial queue running the calling thread's task, or nullptr.
    static std::shared_ptr<DispatchQueue> current();

protected:
    explicit DispatchQueue(std::string label) : label_(std::move(label)) {}

private:
    std::string label_;
};

using DispatchQueuePtr = std::shared_ptr<DispatchQueue>;

// Runs `task` once on `queue` after `seconds` (0 or less: as soon as possible).
void dispatchAfter(double seconds, const DispatchQueuePtr& queue, Task task);

}  // namespace plat
