// The history loader's notice handlers: a received message of the service,
// received schema messages, deleted ids and objects, a flushed dialog.
#include <any>

#include "HistoryItemFacts.h"
#include "chat/engine/ASQueue.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/PeerExtensions.h"
#include "chat/store/ChatHistoryController.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"

namespace lumoro {

using namespace historyitem;

namespace {

// Kinds of service message that the list shows: text, voice, image, file.
bool isFiledKind(int32_t type) { return type >= 0 && type <= 3; }

std::optional<std::string> textIn(const UserInfo& info, const char* key) {
    const plat::Value* value = info.get<plat::Value>(key);
    if (value && value->is_string()) return value->get<std::string>();
    if (const std::string* text = info.get<std::string>(key)) return *text;
    return std::nullopt;
}

// A message of the service only in its own shape: {"message": {...}}.
std::optional<lumMessage> serviceMessage(const std::string& text) {
    const std::optional<plat::Value> document = plat::readJson(text);
    if (!document || !document->is_object()) return std::nullopt;
    auto fields = document->find("message");
    if (fields == document->end() || !fields->is_object()) return std::nullopt;
    return lumMessage::initWithContentString(text);
}

int32_t indexIn(const HistoryItems& items, const HistoryItemPtr& item) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == item.get()) return static_cast<int32_t>(i);
    return -1;
}

std::vector<std::shared_ptr<TL_localMessage>> messagesIn(const std::any& object) {
    using List = std::vector<std::shared_ptr<TL_localMessage>>;
    if (auto list = std::any_cast<List>(&object)) return *list;
    if (auto generic = std::any_cast<std::vector<std::shared_ptr<SVMessage>>>(&object)) {
        List local;
        for (const auto& message : *generic)
            if (auto converted = std::dynamic_pointer_cast<TL_localMessage>(message)) local.push_back(converted);
        return local;
    }
    return {};
}

std::shared_ptr<TL_localMessage> messageUnder(const UserInfoPtr& info) {
    if (!info) return nullptr;
    if (auto message = info->get<std::shared_ptr<TL_localMessage>>(KEY_MESSAGE)) return *message;
    if (auto message = info->get<std::shared_ptr<SVMessage>>(KEY_MESSAGE))
        return std::dynamic_pointer_cast<TL_localMessage>(*message);
    return nullptr;
}

std::vector<int32_t> idsUnder(const UserInfoPtr& info) {
    if (!info) return {};
    if (auto ids = info->get<std::vector<int32_t>>(KEY_MESSAGE_ID_LIST)) return *ids;
    return {};
}

}  // namespace

void ChatHistoryController::n_receiveMessageNotification(const NotificationEvent& event) {
    const UserInfoPtr info = event.userInfo;
    if (!info) return;
    auto self = shared_from_this();
    ASQueue::dispatchOnStageQueue([self, info] {
        const auto number = textIn(*info, "number");
        const auto text = textIn(*info, KEY_MESSAGE);
        auto parsed = text ? serviceMessage(*text) : std::nullopt;
        if (!parsed) {
            LUM_LOG_WARN("history: a received message that does not read was dropped");
            return;
        }
        if (!isFiledKind(parsed->mType)) return;
        auto screen = self->links_.screen;
        if (!screen) return;
        const HistoryItems made = screen->messageTableItemsFromMessages1({*parsed});
        if (made.empty() || !made.back()) return;
        const HistoryItemPtr item = made.back();
        if (number && self->links_.directory) item->setLumUser(self->links_.directory->getUserInfo(*number));
        // Read from the store while its announcement was on the way: listed already.
        if (self->holdsServiceMessage(*item)) {
            LUM_LOG_INFO("history: a received message the list already holds is not listed again");
            return;
        }
        const HistoryItems filed = self->filterAndAdd({item}, true);

        auto dialog = self->conversation();
        bool belongs = false;
        if (parsed->mToGroupUUID) {
            const auto groupUuid = dialog ? screen->conferenceGroupUuid(*dialog) : std::nullopt;
            belongs = parsed->mFromUserId && dialog && groupUuid && *parsed->mToGroupUUID == *groupUuid;
        } else if (const auto writtenIn = messagingGroupOf(*parsed)) {
            // A messaging group's message shows in that group, never in its sender's one-to-one conversation.
            belongs = dialog && messagingGroupOf(*dialog) == writtenIn;
        } else {
            auto party = self->user();
            belongs = number && party && *number == party->lumUserId() && !(dialog && messagingGroupOf(*dialog));
        }
        if (!belongs) {
            self->keepOthersBounded(item);
            return;
        }
        const int32_t position = indexIn(self->selectAllItems1(), item);
        if (filed.size() == 1) {
            self->withDelegateOnMain(
                [item, position](MessagesDelegate& delegate) { delegate.receivedMessage(item, position, false); });
        } else if (auto target = self->delegate()) {
            target->didAddIgnoredMessages({item});
        }
    });
}

void ChatHistoryController::notificationReceiveMessages(const NotificationEvent& event) {
    auto messages = messagesIn(event.object);
    auto self = shared_from_this();
    ASQueue::dispatchOnStageQueue([self, messages] {
        auto screen = self->links_.screen;
        if (!screen) return;
        const HistoryItems filed = self->filterAndAdd(screen->messageTableItemsFromMessages(messages), true);
        const int32_t peer = self->peerId();
        HistoryItems accepted, others;
        for (const auto& item : filed) {
            auto message = item->message();
            (self->conversation() && message && peer_id(*message) == peer ? accepted : others).push_back(item);
        }
        for (const auto& item : others) self->keepOthersBounded(item);
        if (accepted.empty()) {
            if (auto target = self->delegate()) target->didAddIgnoredMessages(others);
            return;
        }
        const int32_t location = std::max(0, indexIn(self->selectAllItems(), accepted.front()));
        std::vector<std::shared_ptr<TL_localMessage>> shown;
        for (const auto& item : accepted)
            if (auto message = localMessageOf(*item)) shown.push_back(message);
        self->toSelfDestruct(shown);
        self->withDelegateOnMain([accepted, location](MessagesDelegate& delegate) {
            delegate.receivedMessageList(accepted, HistoryRange{static_cast<uint64_t>(location), accepted.size()},
                                         false);
        });
    });
}

void ChatHistoryController::notificationReceiveMessage(const NotificationEvent& event) {
    auto message = messageUnder(event.userInfo);
    if (!message) return;
    auto self = shared_from_this();
    ASQueue::dispatchOnStageQueue([self, message] {
        auto screen = self->links_.screen;
        if (!screen) return;
        const HistoryItems made = screen->messageTableItemsFromMessages({message});
        if (made.empty() || !made.back()) return;
        const HistoryItemPtr item = made.back();
        const HistoryItems filed = self->filterAndAdd({item}, true);
        if (!self->conversation() || peer_id(*message) != self->peerId()) return;
        const int32_t position = indexIn(self->selectAllItems(), item);
        if (filed.size() == 1) {
            self->toSelfDestruct({message});
            if (self->isFiltredAccepted(filterType(*message))) {
                self->withDelegateOnMain(
                    [item, position](MessagesDelegate& delegate) { delegate.receivedMessage(item, position, false); });
            }
        } else if (auto target = self->delegate()) {
            target->didAddIgnoredMessages({item});
        }
    });
}

void ChatHistoryController::notificationDeleteMessage(const NotificationEvent& event) {
    setIsProccessing(true);
    const std::vector<int32_t> ids = idsUnder(event.userInfo);
    auto self = shared_from_this();
    ASQueue::dispatchOnStageQueue([self, ids] {
        if (!ids.empty()) {
            for (const HistoryFilterClass* kind : HistoryFilterClass::filingList()) kind->removeItems(ids);
            self->withDelegateOnMain([ids](MessagesDelegate& delegate) { delegate.deleteMessages(ids); });
        }
        self->setIsProccessing(false);
    });
}

void ChatHistoryController::notificationFlushHistory(const NotificationEvent& event) {
    setIsProccessing(true);
    std::shared_ptr<TL_conversation> dialog;
    if (event.userInfo)
        if (auto held = event.userInfo->get<std::shared_ptr<TL_conversation>>(KEY_DIALOG)) dialog = *held;
    auto self = shared_from_this();
    ASQueue::dispatchOnStageQueue([self, dialog] {
        if (dialog && dialog->peer) {
            const int32_t peer = peer_id(*dialog->peer);
            for (const HistoryFilterClass* kind : HistoryFilterClass::filingList()) kind->removeAllItems(peer);
            if (dialog == self->conversation())
                self->withDelegateOnMain([](MessagesDelegate& delegate) { delegate.flushMessages(); });
        }
        self->setIsProccessing(false);
    });
}

void ChatHistoryController::notificationDeleteObjectMessage(const NotificationEvent& event) {
    auto message = messageUnder(event.userInfo);
    if (!message) return;
    auto self = shared_from_this();
    ASQueue::dispatchOnStageQueue([self, message] {
        auto& items = self->messageItems();
        auto found = std::find_if(items.begin(), items.end(),
                                  [&](const HistoryItemPtr& item) { return item && item->message() == message; });
        if (found != items.end()) items.erase(found);
    });
}

}  // namespace lumoro
