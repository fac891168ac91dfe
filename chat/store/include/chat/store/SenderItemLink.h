#pragma once
// The history loaders' senders as the chat engine's sender items: an item
// that is also a `SenderTableItem` holds its sender; a stored message gets
// the sender the chooser picks, stored forwards of one random id share one
// `ForwardSenterItem`, and a loader hears its items' senders through a
// listener this link keeps for it.

#include <mutex>
#include <vector>

#include "chat/engine/SenderListener.h"
#include "chat/store/HistorySenders.h"

namespace lumoro {

class SenderItem;

class SenderItemLink : public HistorySenders {
public:
    bool hasSender(const HistoryItem& item) const override;
    void attachSender(const HistoryItemPtr& item, int32_t state, bool start) override;
    void attachForwardSender(const HistoryItems& group) override;
    void listen(const HistoryItemPtr& item, std::weak_ptr<ChatHistoryController> loader) override;
    void start(const HistoryItemPtr& item) override;
    std::shared_ptr<TL_conversation> senderDialog(const HistoryItem& item) const override;

    // The sender the item holds; null for an item that holds none.
    static std::shared_ptr<SenderItem> senderOf(const HistoryItem& item);

private:
    class LoaderListener;
    std::shared_ptr<LoaderListener> listenerFor(const std::weak_ptr<ChatHistoryController>& loader);

    std::mutex mutex_;
    std::vector<std::shared_ptr<LoaderListener>> listeners_;
};

}  // namespace lumoro
