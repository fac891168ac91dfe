#include "chat/store/ConversationHistoryController.h"

#include <algorithm>

#include "HistoryItemFacts.h"
#include "chat/engine/ConversationRules.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/MessagesManager.h"
#include "chat/engine/PeerExtensions.h"
#include "chat/engine/SelfDestructionController.h"
#include "chat/store/Storage.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"

namespace lumoro {

using namespace historyitem;

namespace {

using Messages = std::vector<std::shared_ptr<TL_localMessage>>;

bool holdsId(const HistoryItems& list, int32_t id) {
    return std::any_of(list.begin(), list.end(), [&](const HistoryItemPtr& item) { return idOf(*item) == id; });
}

std::shared_ptr<TL_localMessage> historyMessageUnder(const UserInfoPtr& info) {
    if (!info) return nullptr;
    if (auto message = info->get<std::shared_ptr<TL_localMessage>>(KEY_MESSAGE)) return *message;
    return nullptr;
}

void selfDestruct(const Messages& messages) {
    for (const auto& message : messages)
        if (std::dynamic_pointer_cast<TL_destructMessage>(message)) SelfDestructionController::instance().addMessage(message);
}

}  // namespace

ConversationHistoryController::ConversationHistoryController(std::shared_ptr<HistoryScreen> viewController,
                                                             Storage* storage, std::shared_ptr<HistorySenders> senders)
    : viewController_(std::move(viewController)), storage_(storage), senders_(std::move(senders)) {}

ConversationHistoryController::~ConversationHistoryController() { Notification::removeObserver(this); }

Storage& ConversationHistoryController::store() const { return storage_ ? *storage_ : Storage::manager(); }

uint64_t ConversationHistoryController::cacheHash(const TL_conversation& dialog) { return lumoro::cacheHash(dialog); }

int32_t ConversationHistoryController::openPeer() const {
    return dialog_ && dialog_->peer ? peer_id(*dialog_->peer) : 0;
}

void ConversationHistoryController::setDialog(std::shared_ptr<TL_conversation> dialog) {
    dialog_ = std::move(dialog);
    position_ = 0;
    remoteCancel();
    state_ = kLocal;
    hash_ = dialog_ ? cacheHash(*dialog_) : 0;
}

HistoryItems& ConversationHistoryController::cacheForKey(int32_t peerId) { return cache_[peerId]; }

void ConversationHistoryController::next(int32_t maxId, int32_t count, Callback done) {
    if (isLoading_ || !dialog_) return;
    isLoading_ = true;
    HistoryItems& list = cacheForKey(openPeer());
    const int32_t length = static_cast<int32_t>(list.size());
    const int32_t n = std::max(0, std::min(count, length - position_));
    LUM_LOG_RAW(plat::log::Level::Debug, "%s [Line %d] count:%d ^ range: {%d, %d}", __func__, __LINE__, length,
                position_, n);
    HistoryItems page;
    if (position_ < length && length >= position_ + n)
        page.assign(list.begin() + position_, list.begin() + position_ + n);
    position_ += static_cast<int32_t>(page.size());
    if (!page.empty()) {
        isLoading_ = false;
        callback(page, done);
        if (static_cast<int32_t>(page.size()) < count / 3)
            local(idOf(*page.back()), dialog_, count, list, false, false, done);
        return;
    }
    if (state_ == kLocal) local(maxId, dialog_, count, list, false, false, done);
    else if (state_ == kRemote) remote(maxId, dialog_, count, list, done);
}

void ConversationHistoryController::prev(int32_t minId, int32_t count, bool mark, Callback done) {
    if (!dialog_) return;
    HistoryItems& list = cacheForKey(openPeer());
    list.clear();
    if (mark) {
        minId = dialog_->last_marked_message;
        dialog_->last_marked_message = dialog_->top_message;
        dialog_->last_marked_date = dialog_->last_message_date;
        save(dialog_);
    }
    local(minId, dialog_, count, list, true, false, done);
}

void ConversationHistoryController::local(int32_t maxId, const std::shared_ptr<TL_conversation>& dialog, int32_t count,
                                          HistoryItems&, bool prev, bool, Callback done) {
    isLoading_ = true;
    if (!dialog || !dialog->peer) return;
    if (maxId == 0) maxId = dialog->top_message;
    const int32_t peer = peer_id(*dialog->peer);
    std::weak_ptr<int> alive = alive_;
    store().messages(*dialog->peer, maxId, count, !prev, kAllKindsMask,
                     [this, alive, dialog, peer, maxId, count, prev, done](MessageList messages) {
                         if (alive.expired()) return;
                         MessagesManager::sharedManager().add(messages);
                         if (hash_ != cacheHash(*dialog)) {
                             isLoading_ = false;
                             return;
                         }
                         HistoryItems& list = cacheForKey(peer);
                         const HistoryItems added = insertObjects(list, messages);
                         const int32_t fresh = static_cast<int32_t>(added.size());
                         if (fresh < count && !prev) state_ = type(*dialog) == dialog_type::kSecret ? kDone : kRemote;
                         callback(added, done);
                         const int32_t lastId = added.empty() ? maxId : idOf(*added.back());
                         if (fresh < count / 3 && state_ == kRemote) remote(lastId, dialog, count - fresh, list, done);
                     });
}

void ConversationHistoryController::remote(int32_t, const std::shared_ptr<TL_conversation>&, int32_t, HistoryItems&,
                                           Callback) {
    // No remote source of history exists; the direction stays busy.
    isLoading_ = true;
}

void ConversationHistoryController::callback(const HistoryItems& items, const Callback& done) {
    if (done) done(items);
    isLoading_ = false;
}

HistoryItems ConversationHistoryController::insertObjects(HistoryItems& cache, const Messages& messages) {
    Messages taken;
    for (const auto& message : messages)
        if (message && (message->n_id == 0 || !holdsId(cache, message->n_id))) taken.push_back(message);
    if (taken.empty() || !viewController_) return {};
    HistoryItems items = viewController_->messageTableItemsFromMessages(taken);
    cache.insert(cache.end(), items.begin(), items.end());
    position_ += static_cast<int32_t>(items.size());
    return items;
}

int32_t ConversationHistoryController::posInArray(const HistoryItems& items, int32_t n_id) {
    size_t k = 0;
    while (k + 1 < items.size() && (idOf(*items[k]) > n_id || idOf(*items[k]) == 0)) ++k;
    return static_cast<int32_t>(k);
}

int32_t ConversationHistoryController::insertMessage(const std::shared_ptr<TL_localMessage>& message,
                                                     HistoryItemPtr& item) {
    HistoryItems& list = cacheForKey(peer_id(*message));
    if (!item && viewController_) {
        HistoryItems made = viewController_->messageTableItemsFromMessages({message});
        if (!made.empty()) item = made.back();
    }
    if (!item) return 0;
    if (message->n_id != 0 && holdsId(list, message->n_id)) return 0;
    const int32_t position = list.empty() || message->n_id == 0 ? 0 : posInArray(HistoryItems(list), message->n_id);
    list.insert(list.begin() + position, item);
    return position;
}

void ConversationHistoryController::insertMessages(const Messages& messages) {
    std::vector<std::pair<int32_t, Messages>> groups;
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (!*it) continue;
        const int32_t peer = peer_id(**it);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& entry) { return entry.first == peer; });
        if (group == groups.end()) group = groups.insert(groups.end(), {peer, {}});
        group->second.push_back(*it);
    }
    for (auto& [peer, group] : groups) {
        HistoryItems& list = cacheForKey(peer);
        Messages selected;
        for (const auto& message : group)
            if (!holdsId(list, message->n_id)) selected.push_back(message);
        if (selected.empty() || !viewController_) continue;
        const int32_t position =
            list.empty() || selected.front()->n_id == 0 ? 0 : posInArray(HistoryItems(list), selected.front()->n_id);
        const HistoryItems items = viewController_->messageTableItemsFromMessages(selected);
        list.insert(list.begin() + position, items.begin(), items.end());
        if (peer != openPeer() || !dialog_) continue;
        if (type(*dialog_) == dialog_type::kSecret) selfDestruct(selected);
        if (delegate_)
            delegate_->receivedMessageList(items, HistoryRange{static_cast<uint64_t>(position), items.size()}, false);
    }
}

void ConversationHistoryController::addItem(const HistoryItemPtr& item) {
    auto message = item ? localMessageOf(*item) : nullptr;
    if (!message) return;
    if (senders_) senders_->start(item);
    HistoryItemPtr filed = item;
    const int32_t position = insertMessage(message, filed);
    if (dialog_ && peer_id(*message) == openPeer() && delegate_) delegate_->receivedMessage(item, position, false);
}

void ConversationHistoryController::addItems(const HistoryItems& items, int32_t peerId) {
    if (items.empty()) return;
    if (senders_) senders_->start(items.back());
    HistoryItems& list = cacheForKey(peerId);
    list.insert(list.begin(), items.begin(), items.end());
    if (dialog_ && peerId == openPeer() && delegate_)
        delegate_->receivedMessageList(items, HistoryRange{0, items.size()}, true);
}

void ConversationHistoryController::clear(const TL_conversation& dialog) {
    if (dialog.peer) cacheForKey(peer_id(*dialog.peer)).clear();
}

void ConversationHistoryController::drop() {
    cache_ = {};
    state_ = kLocal;
}

void ConversationHistoryController::notificationReceiveMessages(const NotificationEvent& event) {
    if (auto messages = std::any_cast<Messages>(&event.object)) insertMessages(*messages);
}

void ConversationHistoryController::notificationReceiveMessage(const NotificationEvent& event) {
    auto message = historyMessageUnder(event.userInfo);
    if (!message) return;
    HistoryItemPtr item;
    const int32_t position = insertMessage(message, item);
    if (!item || !dialog_ || peer_id(*message) != openPeer()) return;
    if (type(*dialog_) == dialog_type::kSecret) selfDestruct({message});
    if (delegate_) delegate_->receivedMessage(item, position, false);
}

void ConversationHistoryController::notificationDeleteObjectMessage(const NotificationEvent& event) {
    auto message = historyMessageUnder(event.userInfo);
    if (!message) return;
    HistoryItems& list = cacheForKey(peer_id(*message));
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const HistoryItemPtr& item) { return item && item->message() == message; });
    if (found != list.end()) list.erase(found);
}

void ConversationHistoryController::notificationDeleteMessage(const NotificationEvent& event) {
    const std::vector<int32_t>* ids =
        event.userInfo ? event.userInfo->get<std::vector<int32_t>>(KEY_MESSAGE_ID_LIST) : nullptr;
    if (!ids || ids->empty()) return;
    isLoading_ = true;
    for (int32_t id : *ids) {
        auto message = MessagesManager::sharedManager().find(id);
        if (!message) continue;
        HistoryItems& list = cacheForKey(peer_id(*message));
        if (std::count_if(list.begin(), list.end(), [&](const HistoryItemPtr& item) { return idOf(*item) == id; }) != 1)
            continue;
        list.erase(std::find_if(list.begin(), list.end(), [&](const HistoryItemPtr& item) { return idOf(*item) == id; }));
        if (dialog_ && peer_id(*message) == openPeer()) position_ = std::max(0, position_ - 1);
    }
    if (delegate_) delegate_->deleteMessages(*ids);
    isLoading_ = false;
}

}  // namespace lumoro
