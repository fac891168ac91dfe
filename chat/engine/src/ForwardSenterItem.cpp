#include "chat/engine/ForwardSenterItem.h"

#include <algorithm>

#include "chat/engine/ChatEngine.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/DroppedRequests.h"
#include "chat/engine/LocalMessageRecord.h"
#include "chat/engine/MessageSender.h"
#include "chat/engine/UsersManager.h"

namespace lumoro {

namespace {

int32_t senderId() {
    const int32_t current = UsersManager::currentUserId();
    return current != 0 ? current : ChatEngine::ownUserId();
}

// The local copy of `source` for the dialog; a forward of a forward keeps the first author and date.
std::shared_ptr<TL_localMessageForwarded> copyOf(const TL_localMessage& source, const TL_conversation& dialog,
                                                 int64_t randomId) {
    return TL_localMessageForwarded::create(
        0, source.fwd_from_id != 0 ? source.fwd_from_id : source.from_id,
        source.fwd_date != 0 ? source.fwd_date : source.date, senderId(), dialog.peer, true, true, ChatEngine::now(),
        source.message, source.media, MessageSender::getFakeMessageId(), randomId, source.n_id,
        TL_localMessage::kSending);
}

}  // namespace

std::shared_ptr<ForwardSenterItem> ForwardSenterItem::initWithMessages(
    const std::vector<std::shared_ptr<TL_localMessage>>& messages, std::shared_ptr<TL_conversation> dialog) {
    auto sender = std::make_shared<ForwardSenterItem>();
    sender->setDialog(dialog);
    std::vector<std::shared_ptr<TL_localMessage>> sorted;
    for (const auto& message : messages) {
        if (message) sorted.push_back(message);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->n_id < b->n_id; });
    if (!dialog) return sender;

    const int64_t randomId = rand_long();
    std::vector<int32_t> ids;
    std::vector<std::shared_ptr<TL_localMessageForwarded>> fakes;
    for (size_t i = 0; i < sorted.size(); ++i) {
        ids.push_back(sorted[i]->n_id);
        auto copy = copyOf(*sorted[i], *dialog, randomId);
        save(copy, i + 1 == sorted.size());
        fakes.insert(fakes.begin(), copy);
    }
    sender->setMsg_ids(std::move(ids));
    sender->setFakes(std::move(fakes));
    return sender;
}

std::vector<std::shared_ptr<TL_localMessageForwarded>> ForwardSenterItem::fakes() const {
    std::lock_guard lock(forwardMutex_);
    return fakes_;
}
void ForwardSenterItem::setFakes(std::vector<std::shared_ptr<TL_localMessageForwarded>> fakes) {
    std::lock_guard lock(forwardMutex_);
    fakes_ = std::move(fakes);
}
std::vector<int32_t> ForwardSenterItem::msg_ids() const {
    std::lock_guard lock(forwardMutex_);
    return msg_ids_;
}
void ForwardSenterItem::setMsg_ids(std::vector<int32_t> ids) {
    std::lock_guard lock(forwardMutex_);
    msg_ids_ = std::move(ids);
}

std::vector<std::shared_ptr<SenderTableItem>> ForwardSenterItem::tableItems() const {
    std::lock_guard lock(forwardMutex_);
    std::vector<std::shared_ptr<SenderTableItem>> alive;
    for (const auto& held : tableItems_) {
        if (auto item = held.lock()) alive.push_back(std::move(item));
    }
    return alive;
}

void ForwardSenterItem::setTableItems(const std::vector<std::shared_ptr<SenderTableItem>>& items) {
    {
        std::lock_guard lock(forwardMutex_);
        tableItems_.assign(items.begin(), items.end());
    }
    auto self = shared_from_this();
    for (const auto& item : items) {
        if (item) item->setMessageSender(self);
    }
}

void ForwardSenterItem::performRequest() {
    auto copies = fakes();
    if (copies.empty()) {
        setState(kSent);
        return;
    }
    auto conversation = dialog();
    if (!conversation) return;
    DroppedRequests::drop(TLAPI_messages_forwardMessages::create(inputPeer(*conversation), msg_ids()));
}

void ForwardSenterItem::storeFailed() {
    SenderItem::storeFailed();
    auto copies = fakes();
    for (size_t i = 0; i < copies.size(); ++i) {
        auto& copy = copies[i];
        if (copy->dstate == TL_localMessage::kFailed) continue;
        copy->setDstate(TL_localMessage::kFailed);
        save(copy, i + 1 == copies.size());
    }
}

void ForwardSenterItem::storeFailedAtQuit() {
    for (const auto& copy : fakes()) {
        copy->setDstate(TL_localMessage::kFailed);
        save(copy, false);
    }
}

}  // namespace lumoro
