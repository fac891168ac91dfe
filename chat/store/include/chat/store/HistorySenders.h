#pragma once
// The message senders as a history loader uses them: the sender of an
// item, attaching a sender again to a stored message that was being sent
// or had failed, grouping stored forwards under one forward sender, and
// hearing when a sender's message went out. The chat engine's sender items
// stand behind it in the application; without it an item has no sender
// and those steps do nothing.

#include <cstdint>
#include <memory>

#include "chat/store/HistoryFilterClass.h"
#include "schema/Schema.h"

namespace lumoro {

class ChatHistoryController;

class HistorySenders {
public:
    // Sender states, as the sender items have them.
    static constexpr int32_t kReady = 2;
    static constexpr int32_t kSent = 8;
    static constexpr int32_t kFailed = 32;

    virtual ~HistorySenders() = default;
    virtual bool hasSender(const HistoryItem& item) const = 0;
    // Makes the sender of the item's stored message, in `state`, attached to
    // the item; starts it when asked. A message of no sender kind gets none.
    virtual void attachSender(const HistoryItemPtr& item, int32_t state, bool start) = 0;
    // One forward sender for the group (in group order), ready and started;
    // it becomes the sender of every item of the group.
    virtual void attachForwardSender(const HistoryItems& group) = 0;
    // The loader hears the state changes of the item's sender
    // (`ChatHistoryController::onStateChanged`, on the main queue).
    virtual void listen(const HistoryItemPtr& item, std::weak_ptr<ChatHistoryController> loader) = 0;
    virtual void start(const HistoryItemPtr& item) = 0;
    // The dialog of the item's sender; null without a sender.
    virtual std::shared_ptr<TL_conversation> senderDialog(const HistoryItem& item) const = 0;
};

}  // namespace lumoro
