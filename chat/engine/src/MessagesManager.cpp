/*
 * Keeps track of loaded messages, shows notices for incoming ones and holds the unread count. Its
 * state is read and changed on the stage queue: getters wait for their block there, while setters
 * and notices are queued and return at once. A notice passes through notifyMessage to notifyNow,
 * which filters it, has noticeTexts word it and delivers it.
 */
#include "chat/engine/MessagesManager.h"

#include <algorithm>

#include "ChatText.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatNotices.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/ConversationRules.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/EncryptedChatExtensions.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/MessagesUtils.h"
#include "chat/engine/PeerExtensions.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"

namespace lumoro {

namespace {

// The wording of one notice; `subtitle` is set only for groups, where the title is the group's
// name.
struct NoticeTexts {
    std::string title;
    std::optional<std::string> subtitle;
    std::string text;
    bool secret = false;
};

NoticeTexts noticeTexts(const std::shared_ptr<TL_localMessage>& message, const std::shared_ptr<TL_conversation>& conversation) {
    NoticeTexts texts;
    const auto sender = UsersManager::sharedManager().find(message->from_id);
    texts.title = fullName(sender);
    texts.text = message->message;
    if (message->action) {
        // A service action replaces the text altogether, even when it has no wording and leaves it
        // empty.
        texts.text = MessagesUtils::serviceMessage(*message, message->action.get()).value_or("");
    } else if (message->media && !dynamic_cast<const TL_messageMediaEmpty*>(message->media.get())) {
        texts.text = MessagesUtils::mediaMessage(*message);
    }
    texts.secret = message->to_id && isSecret(*message->to_id);
    // The content of a secret message is not shown in the notice; only service actions keep their
    // wording.
    if (texts.secret && !message->action) texts.text = chattext::localized("Notification.SecretMessage");
    const int32_t chatId = message->to_id ? message->to_id->chat_id : 0;
    if (chatId == 0) return texts;
    if (!texts.secret) {
        // In a group the sender moves to the subtitle to make room for the group's name.
        texts.subtitle = texts.title;
        auto group = ChatsManager::sharedManager().findChat(chatId);
        texts.title = group ? group->title : "";
    } else {
        auto secretChat = conversation ? encryptedChat(*conversation) : nullptr;
        // A secret chat is titled with the other user's name, or with what fullName gives for null
        // when the chat is not found.
        texts.title = fullName(secretChat ? peerUser(*secretChat) : nullptr);
    }
    return texts;
}

void notifyNow(const std::shared_ptr<TL_localMessage>& message) {
    // Own messages and muted conversations give no notice.
    if (!message || message->from_id == ChatEngine::ownUserId()) return;
    auto conversation = dialog(message);
    if (conversation && isMute(*conversation)) return;
    const NoticeTexts texts = noticeTexts(message, conversation);
    ChatNotices::deliver(texts.title, texts.subtitle, texts.text, peer_id(*message), !texts.secret);
}

}  // namespace

MessagesManager& MessagesManager::sharedManager() {
    static auto* instance = new MessagesManager();
    return *instance;
}

void MessagesManager::SVsetMessage(const std::shared_ptr<TL_localMessage>& message) {
    if (message) add({message});
}

void MessagesManager::save(const Ptr& message) {
    // A random id of 0 means none and is not indexed, or unrelated messages would replace each
    // other. The index does not keep messages alive; findWithRandomId has to lock its entries.
    if (message->randomId != 0) randomIds_[message->randomId] = message;
}

std::shared_ptr<TL_localMessage> MessagesManager::findWithRandomId(int64_t randomId) const {
    std::shared_ptr<TL_localMessage> found;
    // The block writes to a local variable by reference, so the call has to wait for it.
    ASQueue::dispatchOnStageQueue(
        [&] {
            auto at = randomIds_.find(randomId);
            if (at == randomIds_.end()) return;
            found = at->second.lock();
            // Only a message still held counts: a replaced or removed one is gone.
            if (found && heldUnder(found->n_id) != found) found.reset();
        },
        true);
    return found;
}

void MessagesManager::addMessage(const std::shared_ptr<TL_localMessage>& message) {
    if (!message) return;
    SVsetMessage(message);
    if (auto store = ChatEngine::store()) store->insertMessage(message);
}

// Returns the ids of loaded messages that were unread, collected before the flag is cleared.
// Messages that are only in the store are marked there but not listed.
std::vector<int32_t> MessagesManager::markAllInDialog(const TL_conversation& conversation) {
    std::vector<int32_t> wereUnread;
    if (!conversation.peer) return wereUnread;
    const int32_t peerId = peer_id(*conversation.peer);
    ASQueue::dispatchOnStageQueue(
        [&] {
            for (const auto& message : list_) {
                if (peer_id(*message) != peerId) continue;
                if (message->unread) wereUnread.push_back(message->n_id);
                message->unread = false;
            }
        },
        true);
    if (auto store = ChatEngine::store()) store->markAllInDialog(conversation);
    return wereUnread;
}

void MessagesManager::addAndUpdateMessage(const std::shared_ptr<TL_localMessage>& message) {
    notifyMessage(message, false);
}

void MessagesManager::notifyMessage(const std::shared_ptr<TL_localMessage>& message, bool) {
    if (!message) return;
    // The message is captured by value, as the block may run after the caller has returned.
    ASQueue::dispatchOnStageQueue([message] { notifyNow(message); });
}

void MessagesManager::statedMessage(GlobalResponse& response) {
    if (response.messages.empty() || !response.messages.front()) return;
    proccessGlobalResponse(response);
    // Read after the response has been processed; a front message that is not local casts to null,
    // which notifyMessage ignores.
    addAndUpdateMessage(std::dynamic_pointer_cast<TL_localMessage>(response.messages.front()));
}

void MessagesManager::notifyConversation(int32_t peerId, const std::string& title, const std::string& text) {
    ChatNotices::deliver(title, std::nullopt, text, peerId, false);
}

int32_t MessagesManager::unreadCount() const {
    int32_t count = 0;
    ASQueue::dispatchOnStageQueue([&] { count = unreadCount_; }, true);
    return count;
}

void MessagesManager::setUnreadCount(int32_t count) {
    ASQueue::dispatchOnStageQueue([this, count] { storeUnreadCount(count); });
}

void MessagesManager::addUnreadCount(int32_t delta) {
    // The sum is formed on the queue, so two additions made at the same time both count.
    ASQueue::dispatchOnStageQueue([this, delta] { storeUnreadCount(unreadCount_ + delta); });
}

void MessagesManager::storeUnreadCount(int32_t count) {
    // The count never falls below zero: 2 with a delta of -5 gives 0. The shown count is updated
    // with every change.
    unreadCount_ = std::max(0, count);
    ChatNotices::showUnreadCount(unreadCount_);
}

void MessagesManager::dropped() {
    randomIds_.clear();
    // The next account must not see this one's count either.
    storeUnreadCount(0);
}

}  // namespace lumoro
