// The history loader's paging: pages from the caches, the bounds a page
// moves, a remote source's answer, and the delivery of a page with the
// senders of stored messages that were being sent or had failed.
#include "HistoryItemFacts.h"
#include "chat/engine/ASQueue.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ConversationRules.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/GlobalResponse.h"
#include "chat/engine/LocalMessageRecord.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/PreviewObject.h"
#include "chat/store/ChatHistoryController.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"

namespace lumoro {

using namespace historyitem;

namespace {

bool isServerId(int32_t id) { return id != 0 && id < TL_localMessage::kFirstLocalId; }

GlobalResponse globalResponseOf(const SVmessages_Messages& response) {
    GlobalResponse global;
    for (const auto& object : response.messages)
        if (auto message = std::dynamic_pointer_cast<SVMessage>(object)) global.messages.push_back(message);
    for (const auto& object : response.users)
        if (auto user = std::dynamic_pointer_cast<SVUser>(object)) global.users.push_back(user);
    global.chats = response.chats;
    return global;
}

}  // namespace

bool ChatHistoryController::checkState(int32_t state, bool next) const {
    return (next ? nextState_ : prevState_) == state;
}

void ChatHistoryController::setState(int32_t state, bool next) { (next ? nextState_ : prevState_) = state; }

void ChatHistoryController::request(bool next, bool anotherSource, bool sync, SelectHandler handler) {
    auto self = shared_from_this();
    ASQueue::dispatchOnStageQueue([self, next, anotherSource, handler] {
        if (self->checkState(kDone, next) || self->isProccessing()) return;
        self->setIsProccessing(true);
        bool delivered = false;
        if (self->checkState(kCache, next)) {
            HistoryItems page = self->pageFromCache(next, delivered);
            if (delivered) self->performCallback(handler, page, HistoryRange{0, page.size()});
        }
        if (delivered) return;
        if (self->checkState(kLocal, next) && self->servesLocalStep()) {
            HistoryItems page = self->pageFromStorage(next, delivered);
            if (delivered) {
                self->performCallback(handler, page, HistoryRange{0, page.size()});
                return;
            }
        }
        if (anotherSource && self->checkState(kRemote, next)) {
            if (auto filter = self->filter()) {
                std::weak_ptr<ChatHistoryController> weak = self;
                filter->remoteRequest(next, [weak, next, handler](std::shared_ptr<TLObject> response) {
                    if (auto loader = weak.lock()) loader->remoteAnswer(next, response, handler);
                });
            }
        }
        // Nothing came: the screen may ask again (a remote answer, should
        // one come, is delivered all the same).
        self->setIsProccessing(false);
    }, sync);
}

HistoryItems ChatHistoryController::pageFromCache(bool next, bool& delivered) {
    const int32_t mask = activeKind().type();
    const int32_t bound = next ? maxDate_.load() : minDate_.load();
    HistoryItems candidates;
    for (const HistoryItemPtr& item : selectAllItems()) {
        const int32_t date = dateOf(*item);
        if ((filterTypeOf(*item) & mask) > 0 && (next ? date <= bound : date >= bound)) candidates.push_back(item);
    }
    const size_t limit = selectLimit_;
    auto dialog = conversation();
    const int32_t kind = dialog ? type(*dialog) : 0;
    const bool secretOrBroadcast = kind == dialog_type::kSecret || kind == dialog_type::kBroadcast;
    HistoryItems page;
    if (candidates.size() < limit) {
        page = std::move(candidates);
        if (next) {
            setState(activeIsPlainHistory() || secretOrBroadcast ? kLocal : kRemote, true);
        } else if (!activeIsPlainHistory()) {
            setState(kRemote, false);
        } else {
            const int32_t syncId = dialog ? dialog->sync_message_id : 0;
            const bool local = maxId_ == 0 || (syncId != 0 && minId_ >= syncId) || secretOrBroadcast;
            setState(local ? kLocal : kRemote, false);
        }
    } else if (next) {
        page.assign(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(limit));
    } else {
        page.assign(candidates.end() - static_cast<std::ptrdiff_t>(limit), candidates.end());
    }
    delivered = !page.empty();
    saveId(page, next);
    if (!next && dialog && minId_ == dialog->top_message) {
        setState(kDone, false);
        delivered = true;
    }
    return page;
}

// Conversations of the chat store keep their history there: when the
// caches run short (after a restart they hold nothing), the page is read from
// the store by the loader's bounds. Service conversations page their own
// store through the screen. The direction keeps its state: the next request
// reads on from the moved bounds, and an empty read delivers nothing.
bool ChatHistoryController::servesLocalStep() const {
    auto dialog = conversation();
    return dialog && dialog->wType == 0 && links_.screen;
}

HistoryItems ChatHistoryController::pageFromStorage(bool next, bool& delivered) {
    auto filter = this->filter();
    std::vector<std::shared_ptr<TL_localMessage>> messages;
    if (filter) {
        filter->storageRequest(next, [&](MessageList page) { messages = std::move(page); });
    }
    HistoryItems items = messages.empty() ? HistoryItems{} : links_.screen->messageTableItemsFromMessages(messages);
    HistoryItems page = sortItems(filterAndAdd(items, false));
    delivered = !page.empty();
    saveId(page, next);
    auto dialog = conversation();
    if (!next && dialog && minId_ == dialog->top_message) {
        setState(kDone, false);
        delivered = true;
    }
    return page;
}

void ChatHistoryController::saveId(const HistoryItems& page, bool next) {
    if (page.empty()) return;
    if (next || startMin_ == minId_) {
        bool boundSet = false, serverSet = false;
        for (auto it = page.rbegin(); it != page.rend() && !(boundSet && serverSet); ++it) {
            if (!boundSet) {
                maxId_ = idOf(**it);
                maxDate_ = dateOf(**it) - 1;
                boundSet = true;
            }
            if (!serverSet && isServerId(idOf(**it))) {
                serverMaxId_ = idOf(**it);
                serverSet = true;
            }
        }
    }
    if (!next) {
        bool boundSet = false, serverSet = false;
        for (auto it = page.begin(); it != page.end() && !(boundSet && serverSet); ++it) {
            if (!boundSet) {
                minId_ = idOf(**it);
                minDate_ = dateOf(**it) + 1;
                boundSet = true;
            }
            if (!serverSet && isServerId(idOf(**it))) {
                serverMinId_ = idOf(**it);
                serverSet = true;
            }
        }
    }
}

void ChatHistoryController::remoteAnswer(bool next, const std::shared_ptr<TLObject>& response, SelectHandler handler) {
    auto self = shared_from_this();
    ASQueue::dispatchOnStageQueue([self, next, response, handler] {
        auto dialog = self->conversation();
        auto answer = std::dynamic_pointer_cast<SVmessages_Messages>(response);
        if (!dialog || !answer) {
            // Nothing to deliver: the spinner must not stay.
            self->setIsProccessing(false);
            return;
        }
        convertReceivedMessages(answer->messages);
        std::vector<std::shared_ptr<TL_localMessage>> page;
        for (const auto& object : answer->messages)
            if (auto message = std::dynamic_pointer_cast<TL_localMessage>(object)) page.push_back(message);
        if (!self->activeIsPlainHistory() || !self->need_save_to_db()) answer->messages.clear();
        if (!answer->messages.empty()) {
            if (auto last = std::dynamic_pointer_cast<SVMessage>(answer->messages.back())) {
                dialog->sync_message_id = last->n_id;
                save(dialog);
            }
        }
        if (!next) {
            const int32_t syncId = dialog->sync_message_id;
            const bool local = self->activeIsPlainHistory() && !page.empty() && page.front()->n_id >= syncId && syncId != 0;
            const int32_t state = local ? kLocal : kRemote;
            if (state != self->prevState() && state == kLocal) {
                page.erase(std::remove_if(page.begin(), page.end(), [&](const auto& m) { return m->n_id <= syncId; }),
                           page.end());
            }
            self->setState(state, false);
        }
        GlobalResponse global = globalResponseOf(*answer);
        proccessGlobalResponse(global);
        for (const auto& message : page) {
            if (!std::dynamic_pointer_cast<TL_messageMediaPhoto>(message->media)) continue;
            if (auto store = ChatEngine::store()) store->insertMedia(message);
            auto preview = PreviewObject::initWithMsdId(message->n_id, message, peer_id(*message));
            Notification::performData(MEDIA_RECEIVE, std::make_shared<UserInfo>(UserInfo{{KEY_PREVIEW_OBJECT, preview}}));
        }
        HistoryItems items = self->links_.screen ? self->links_.screen->messageTableItemsFromMessages(page) : HistoryItems{};
        HistoryItems filed = sortItems(self->filterAndAdd(items, false));
        self->saveId(filed, next);
        if (next && filed.size() + 1 < static_cast<size_t>(self->selectLimit())) self->setState(kDone, true);
        if (!next && self->min_id() == dialog->top_message) self->setState(kDone, false);
        self->performCallback(handler, filed, HistoryRange{0, filed.size()});
    });
}

void ChatHistoryController::performCallback(SelectHandler handler, const HistoryItems& page, HistoryRange range) {
    auto self = shared_from_this();
    ASQueue::mainQueue().dispatchOnQueue([self, handler, page, range] {
        self->reattachSenders(page);
        self->setIsProccessing(false);
        if (handler) handler(page, range);
    });
    std::vector<std::shared_ptr<TL_localMessage>> shown;
    for (const auto& item : page)
        if (auto message = localMessageOf(*item)) shown.push_back(message);
    toSelfDestruct(shown);
}

void ChatHistoryController::reattachSenders(const HistoryItems& page) {
    auto senders = links_.senders;
    if (!senders) return;
    HistoryItems group;
    std::optional<int64_t> groupRandomId;
    auto sendGroup = [&] {
        if (group.empty()) return;
        senders->attachForwardSender(group);
        group.clear();
    };
    for (auto it = page.rbegin(); it != page.rend(); ++it) {
        const HistoryItemPtr& item = *it;
        auto message = localMessageOf(*item);
        if (!message || senders->hasSender(*item)) continue;
        const int32_t state = message->dstate;
        if (state != TL_localMessage::kSending && state != TL_localMessage::kFailed) continue;
        if (state == TL_localMessage::kSending && std::dynamic_pointer_cast<TL_localMessageForwarded>(message)) {
            if (groupRandomId && *groupRandomId != message->randomId) sendGroup();
            group.push_back(item);
            groupRandomId = message->randomId;
            continue;
        }
        sendGroup();
        const bool sending = state == TL_localMessage::kSending;
        senders->attachSender(item, sending ? HistorySenders::kReady : HistorySenders::kFailed, sending);
    }
    sendGroup();
}

}  // namespace lumoro
