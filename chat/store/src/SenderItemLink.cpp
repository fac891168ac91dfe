/*
 * Connects history items with the senders that deliver their messages, and passes the senders'
 * state changes on to the history loader. Attaching creates a sender, ties it to its table items
 * and may start it; listening then registers a listener for the loader. Listeners are shared per
 * loader and hold it weakly, so they do not keep it alive.
 */
#include "chat/store/SenderItemLink.h"

#include <algorithm>

#include "HistoryItemFacts.h"
#include "chat/engine/ForwardSenterItem.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/SenderItem.h"
#include "chat/engine/SenderTableItem.h"
#include "chat/store/ChatHistoryController.h"

namespace lumoro {

using namespace historyitem;

namespace {

std::shared_ptr<SenderTableItem> tableItemOf(const HistoryItemPtr& item) {
    return std::dynamic_pointer_cast<SenderTableItem>(item);
}

}  // namespace

// Tells one loader, on the main queue, of its items' senders' states.
class SenderItemLink::LoaderListener : public SenderListener {
public:
    explicit LoaderListener(std::weak_ptr<ChatHistoryController> loader) : loader_(std::move(loader)) {}
    bool serves(const std::weak_ptr<ChatHistoryController>& loader) const {
        // True when both weak pointers share one owner. This comparison works without locking them
        // and still holds after the loader is gone.
        return !loader_.owner_before(loader) && !loader.owner_before(loader_);
    }
    bool expired() const { return loader_.expired(); }

    void onStateChanged(SenderItem& sender) override {
        // The lock keeps the loader alive through this call; a loader already gone is skipped.
        auto loader = loader_.lock();
        if (!loader) return;
        std::vector<std::shared_ptr<SenderTableItem>> tableItems;
        // A forward sender stands for several items at once, so its whole list is reported in one
        // call.
        if (auto forward = dynamic_cast<ForwardSenterItem*>(&sender)) tableItems = forward->tableItems();
        else if (auto item = sender.tableItem()) tableItems.push_back(item);
        HistoryItems items;
        for (const auto& item : tableItems)
            if (auto historyItem = std::dynamic_pointer_cast<HistoryItem>(item)) items.push_back(historyItem);
        loader->onStateChanged(sender.state(), items);
    }

private:
    std::weak_ptr<ChatHistoryController> loader_;
};

std::shared_ptr<SenderItem> SenderItemLink::senderOf(const HistoryItem& item) {
    auto table = dynamic_cast<const SenderTableItem*>(&item);
    return table ? table->messageSender() : nullptr;
}

bool SenderItemLink::hasSender(const HistoryItem& item) const { return senderOf(item) != nullptr; }

// Does nothing when the item is null, is no table item or has no local message. The state and the
// table item are set before send(), so sending starts with both in place.
void SenderItemLink::attachSender(const HistoryItemPtr& item, int32_t state, bool start) {
    auto table = tableItemOf(item);
    auto message = item ? localMessageOf(*item) : nullptr;
    if (!table || !message) return;
    auto sender = SenderItem::senderForMessage(message);
    if (!sender) return;
    table->setMessageSender(sender);
    sender->setState(state);
    sender->setTableItem(table);
    if (start) sender->send();
}

// Sends the group as one forward. Items that are not forwarded messages are skipped, and if none
// remain nothing is sent.
void SenderItemLink::attachForwardSender(const HistoryItems& group) {
    std::vector<std::shared_ptr<SenderTableItem>> tableItems;
    std::vector<int32_t> ids;
    std::vector<std::shared_ptr<TL_localMessageForwarded>> fakes;
    for (const auto& item : group) {
        auto table = tableItemOf(item);
        auto message = std::dynamic_pointer_cast<TL_localMessageForwarded>(item ? item->message() : nullptr);
        if (!table || !message) continue;
        tableItems.push_back(table);
        ids.push_back(message->fwd_n_id);
        // Inserted at the front, so the fakes run opposite to the ids: items A, B, C give ids A,
        // B, C and fakes C, B, A.
        fakes.insert(fakes.begin(), message);
    }
    if (tableItems.empty()) return;
    auto forward = std::make_shared<ForwardSenterItem>();
    // The last fake belongs to the first item used. It must be read before the list is moved away
    // below.
    forward->setDialog(dialog(fakes.back()));
    forward->setMsg_ids(std::move(ids));
    forward->setFakes(std::move(fakes));
    forward->setState(SenderItem::kReady);
    forward->setTableItems(tableItems);
    forward->send();
}

// Gives the one listener of this loader, making it if needed. Listeners of expired loaders are
// dropped first, so the list does not grow with each loader ever used; the mutex guards the list.
std::shared_ptr<SenderItemLink::LoaderListener> SenderItemLink::listenerFor(
    const std::weak_ptr<ChatHistoryController>& loader) {
    std::lock_guard lock(mutex_);
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](const auto& held) { return held->expired(); }),
                     listeners_.end());
    for (const auto& held : listeners_)
        if (held->serves(loader)) return held;
    listeners_.push_back(std::make_shared<LoaderListener>(loader));
    return listeners_.back();
}

void SenderItemLink::listen(const HistoryItemPtr& item, std::weak_ptr<ChatHistoryController> loader) {
    auto sender = item ? senderOf(*item) : nullptr;
    if (sender) sender->addEventListener(listenerFor(loader));
}

void SenderItemLink::start(const HistoryItemPtr& item) {
    if (auto sender = item ? senderOf(*item) : nullptr) sender->send();
}

// Null when the item has no sender.
std::shared_ptr<TL_conversation> SenderItemLink::senderDialog(const HistoryItem& item) const {
    auto sender = senderOf(item);
    return sender ? sender->dialog() : nullptr;
}

}  // namespace lumoro
