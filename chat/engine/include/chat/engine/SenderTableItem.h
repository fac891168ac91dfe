#pragma once
// The message list item as a sender item sees it: the item holds its sender
// (the sender lives as long as its item does), the sender only points back.
// The message list's own item type derives from it.

#include <memory>
#include <mutex>

namespace lumoro {

class SenderItem;

class SenderTableItem {
public:
    virtual ~SenderTableItem() = default;

    std::shared_ptr<SenderItem> messageSender() const {
        std::lock_guard lock(mutex_);
        return messageSender_;
    }
    virtual void setMessageSender(std::shared_ptr<SenderItem> sender) {
        std::lock_guard lock(mutex_);
        messageSender_ = std::move(sender);
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<SenderItem> messageSender_;
};

}  // namespace lumoro
