#include "chat/engine/ASQueue.h"

#include "platform/core/MainQueue.h"
#include "uikit/animation/StageQueue.h"

namespace lumoro {

ASQueue::ASQueue(const std::string& name) : queue_(plat::DispatchQueue::serial(name)), name_(name) {}

ASQueue& ASQueue::mainQueue() {
    static ASQueue* instance = [] {
        auto* made = new ASQueue();
        made->queue_ = plat::DispatchQueue::main();
        made->isMainQueue_ = true;
        return made;
    }();
    return *instance;
}

ASQueue& ASQueue::globalQueue() {
    static ASQueue* instance = [] {
        auto* made = new ASQueue("GlobalQueue");
        setStageQueue(made->nativeQueue());
        return made;
    }();
    return *instance;
}

void ASQueue::dispatchOnStageQueue(plat::Task block, bool synchronous) {
    globalQueue().dispatchOnQueue(std::move(block), synchronous);
}

bool ASQueue::isCurrentQueue() const {
    if (!queue_) return false;
    if (isMainQueue_) return plat::isMainThread();
    return queue_->isCurrent();
}

void ASQueue::dispatchOnQueue(plat::Task block, bool synchronous) {
    if (!block || !queue_) return;
    if (isCurrentQueue()) {
        block();
        return;
    }
    if (isMainQueue_) {
        if (synchronous)
            plat::dispatchMainSync(block);
        else
            plat::dispatchMain(std::move(block));
        return;
    }
    if (synchronous)
        queue_->sync(block);
    else
        queue_->async(std::move(block));
}

}  // namespace lumoro
