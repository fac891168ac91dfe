/*
 * Keeps the in-memory conversation list in step with new, read and deleted messages, saves the
 * changed conversations and tells listeners. Notifications and direct calls queue their work on
 * the stage queue, where a conversation's top message, read mark, dates and unread count are
 * changed. Each such change to the unread count is matched in the total that MessagesManager
 * keeps. A single message announces the conversation's new position, while a batch announces a
 * full resort if the order changed. After a deletion the last message is read back from the store
 * and applied in the same way.
 */
#include "chat/engine/DialogsManager.h"

#include <algorithm>

#include "chat/engine/ChatCategory.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/ConversationRules.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/MessagesManager.h"
#include "chat/engine/PeerExtensions.h"
#include "chat/engine/PreviewObject.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace lumoro {
namespace {

constexpr char kMessageAction[] = "message";
constexpr char kUnreadCountAction[] = "unread_count";
// Read by the two top-message observers below; an event without this key counts as false.
constexpr char kUpdateRealDateKey[] = "update_real_date";

class DialogSubject : public NotificationDialog {
public:
    // The ids are copied, so the subject does not depend on the conversation afterwards. The free
    // function needs its lumoro:: prefix because the member type() hides it here.
    explicit DialogSubject(const TL_conversation& dialog)
        : type_(lumoro::type(dialog)),
          chatId_(dialog.peer ? dialog.peer->chat_id : 0),
          userId_(dialog.peer ? dialog.peer->user_id : 0) {}
    int32_t type() const override { return type_; }
    int32_t peerChatId() const override { return chatId_; }
    int32_t peerUserId() const override { return userId_; }

private:
    int32_t type_, chatId_, userId_;
};

// Newest real date first, then the higher top message: of two dialogs dated 100, top 7 comes
// before top 5. Full ties compare as equal, and the stable sort leaves them in their present
// order.
bool comesBefore(const std::shared_ptr<TL_conversation>& a, const std::shared_ptr<TL_conversation>& b) {
    if (a->last_real_message_date != b->last_real_message_date)
        return a->last_real_message_date > b->last_real_message_date;
    return a->top_message > b->top_message;
}

UserInfoPtr info(UserInfo values) { return std::make_shared<UserInfo>(std::move(values)); }

bool isPhoto(const TL_localMessage& message) {
    // A message without media gives a null pointer, which the cast passes on as null, so the
    // answer is false.
    return dynamic_cast<const TL_messageMediaPhoto*>(message.media.get()) != nullptr;
}

bool isDocument(const TL_localMessage& message) {
    return dynamic_cast<const TL_messageMediaDocument*>(message.media.get()) != nullptr;
}

// Stage queue: the message's media joins the media index and the viewer hears of it.
void announceMedia(const std::shared_ptr<TL_localMessage>& message) {
    if (auto store = ChatEngine::store()) store->insertMedia(message);
    auto preview = PreviewObject::initWithMsdId(message->n_id, message, peer_id(*message));
    Notification::performData(MEDIA_RECEIVE, info({{KEY_PREVIEW_OBJECT, preview}}));
}

// A group chat that was left, or is forbidden or empty, can go from the list.
bool leftOrGone(const TL_conversation& conversation) {
    // A group that the chats manager does not hold counts as not gone.
    auto group = ChatsManager::sharedManager().findChat(conversation.peer ? conversation.peer->chat_id : 0);
    return group && (group->left || type(group) != chat_type::kNormal);
}

// True when the dialog's top is a server id above this message's, which means the message is old
// news. With a top of 50 (below kLocalIdStart), message 40 is older and message 60 is not. Tops of
// 0 and -1, and those from kLocalIdStart up, never block a message.
bool holdsNewerServerTop(const TL_conversation& dialog, int32_t messageId) {
    return dialog.top_message != 0 && dialog.top_message != -1 && dialog.top_message > messageId &&
           dialog.top_message < DialogsManager::kLocalIdStart;
}

}  // namespace

// The name depends on the dialog's type and ids as well as the action, so a listener must build it
// from the same three values and the same action string.
std::string dialogEventName(const TL_conversation& dialog, const std::string& action) {
    return Notification::notificationNameByDialog(DialogSubject(dialog), action);
}

void postDialogEvent(const std::shared_ptr<TL_conversation>& dialog, const std::string& action, bool withDialog) {
    if (!dialog) return;
    const std::string name = dialogEventName(*dialog, action);
    // Without the dialog the event carries no user info at all, so observers must check for null
    // before reading it.
    Notification::performData(name, withDialog ? info({{KEY_DIALOG, dialog}}) : nullptr);
}

DialogsManager& DialogsManager::sharedManager() {
    // Never deleted, so the `this` held by queued work and store callbacks stays valid until the
    // process ends.
    static auto* instance = new DialogsManager();
    return *instance;
}

DialogsManager::DialogsManager() {
    Notification::addObserver(observerToken_, MESSAGE_DELETE_EVENT, [this](const NotificationEvent& event) {
        const auto* ids = event.userInfo ? event.userInfo->get<std::vector<int32_t>>(KEY_MESSAGE_ID_LIST) : nullptr;
        if (!ids) return;
        // ids points into the event's user info, which may be gone when the queue gets to this, so
        // the list is copied into the closure.
        ASQueue::dispatchOnStageQueue([this, list = *ids] { deleteMessages(list); });
    });
    Notification::addObserver(observerToken_, MESSAGE_READ_EVENT, [this](const NotificationEvent& event) {
        const auto* ids = event.userInfo ? event.userInfo->get<std::vector<int32_t>>(KEY_MESSAGE_ID_LIST) : nullptr;
        if (ids) updateReadList(*ids);
    });
    Notification::addObserver(observerToken_, MESSAGE_UPDATE_TOP_MESSAGE, [this](const NotificationEvent& event) {
        const auto* message = event.userInfo ? event.userInfo->get<std::shared_ptr<TL_localMessage>>(KEY_MESSAGE) : nullptr;
        const bool* realDate = event.userInfo ? event.userInfo->get<bool>(kUpdateRealDateKey) : nullptr;
        // Two checks: the key may be missing, and the pointer stored under it may be null.
        if (message && *message) setTopMessageToDialog(*message, realDate && *realDate);
    });
    Notification::addObserver(observerToken_, MESSAGE_LIST_UPDATE_TOP, [this](const NotificationEvent& event) {
        using Messages = std::vector<std::shared_ptr<TL_localMessage>>;
        const auto* messages = event.userInfo ? event.userInfo->get<Messages>(KEY_MESSAGE_LIST) : nullptr;
        const bool* realDate = event.userInfo ? event.userInfo->get<bool>(kUpdateRealDateKey) : nullptr;
        if (messages) setTopMessagesToDialogs(*messages, realDate && *realDate);
    });
}

DialogsManager::~DialogsManager() {
    // The observers capture `this`, so they are removed before the object goes any further in its
    // teardown.
    Notification::removeObserver(observerToken_);
    settle();
}

SharedManager<TL_conversation>::KeyOf DialogsManager::defaultKey() const {
    // A dialog is known by its peer id; deleteLocally removes it by the same value, so the two
    // must stay alike. Records without a peer all share key 0.
    return [](const TL_conversation& dialog) -> int64_t { return dialog.peer ? peer_id(*dialog.peer) : 0; };
}

// A dialog with no message yet: top and dates are zero, and fake stays set until lumoro::save sees
// it with a top message. The caller gets the record at once, while its entry into the list is only
// queued.
std::shared_ptr<TL_conversation> DialogsManager::placeholder(std::shared_ptr<SVPeer> peer) {
    auto dialog = TL_conversation::create(std::move(peer), 0, 0, 0, nullptr, 0, 0, 0);
    dialog->fake = true;
    add({dialog});
    return dialog;
}

std::shared_ptr<TL_conversation> DialogsManager::createDialogForUser(const SVUser& user) {
    return placeholder(TL_peerUser::create(user.n_id));
}

std::shared_ptr<TL_conversation> DialogsManager::createDialogForChat(const SVChat& chat) {
    return placeholder(TL_peerChat::create(chat.n_id));
}

std::shared_ptr<TL_conversation> DialogsManager::createDialogEncryptedChat(const SVEncryptedChat& chat) {
    return placeholder(TL_peerSecret::create(chat.n_id));
}

// Unlike a placeholder, this record starts with the message as its top and the message's date, but
// it is still marked fake until it is saved.
std::shared_ptr<TL_conversation> DialogsManager::createDialogForMessage(const SVMessage& message) {
    auto dialog = TL_conversation::create(peer(message), 0, 0, message.date, nullptr, message.n_id, 0, message.date);
    dialog->fake = true;
    add({dialog});
    return dialog;
}

// Merges records into the list by key. When another object is already held under the key, that
// object stays and takes over the new one's count, top message, date and settings, so pointers
// handed out earlier remain the live ones. The caller's object enters the list only if the key was
// free.
void DialogsManager::add(const List& dialogs, KeyOf keyOf) {
    if (dialogs.empty()) return;
    // A record without settings gets the empty ones here, on the thread that
    // hands it over and still owns it: once queued, a held record's settings
    // change on the stage queue only, and only when they differ, so a
    // caller reading the record it just added (to save it) meets no write.
    std::vector<bool> defaulted(dialogs.size(), false);
    for (size_t i = 0; i < dialogs.size(); ++i) {
        if (dialogs[i] && !dialogs[i]->notify_settings) {
            dialogs[i]->notify_settings = TL_peerNotifySettingsEmpty::create();
            defaulted[i] = true;
        }
    }
    ASQueue::dispatchOnStageQueue([this, dialogs, defaulted, keyOf] {
        for (size_t i = 0; i < dialogs.size(); ++i) {
            const auto& dialog = dialogs[i];
            if (!dialog) continue;
            const int64_t key = keyOf(*dialog);
            auto held = heldUnder(key);
            // Adding the very object that is held matches neither branch: nothing is copied or
            // inserted a second time.
            if (held && held != dialog) {
                held->setUnread_count(dialog->unread_count);
                held->top_message = dialog->top_message;
                held->setLast_message_date(dialog->last_message_date);
                if (!schemaEquals(held->notify_settings.get(), dialog->notify_settings.get()))
                    held->notify_settings = dialog->notify_settings;
            } else if (!held) {
                // list_ gives the order and keys_ the lookup; a record must enter both, or it
                // would be shown but not found, or found but not shown.
                list_.push_back(dialog);
                keys_[key] = dialog;
                held = dialog;
            }
            if (defaulted[i]) save(held);
        }
        // Sorted once after the whole batch, as dates and top messages of held records may have
        // changed too.
        resort();
    });
}

void DialogsManager::insertDialog(const std::shared_ptr<TL_conversation>& dialog) {
    if (!dialog) return;
    add({dialog});
    // lumoro::save writes nothing while the top message is 0, so a placeholder passed in here
    // stays in memory only.
    lumoro::save(dialog);
}

void DialogsManager::resort() { std::stable_sort(list_.begin(), list_.end(), comesBefore); }

uint64_t DialogsManager::positionForConversation(const std::shared_ptr<TL_conversation>& dialog) {
    // Sorting first makes the index reflect dates changed just before the call; the price is a
    // full sort on each lookup.
    resort();
    auto at = std::find(list_.begin(), list_.end(), dialog);
    return at == list_.end() ? kNotFound : static_cast<uint64_t>(at - list_.begin());
}

// True when sorting changed nothing. It compares the sequence of pointers, so a conversation whose
// content changed without moving still counts as kept order.
bool DialogsManager::resortAndCheck() {
    const auto before = list_;
    resort();
    return before == list_;
}

// Only hops to the stage queue. Code already running there calls updateTopNow directly, which
// keeps its steps together in one task.
void DialogsManager::updateTop(const std::shared_ptr<TL_localMessage>& message, bool needUpdate, bool updateRealDate) {
    if (!message) return;
    ASQueue::dispatchOnStageQueue(
        [this, message, needUpdate, updateRealDate] { updateTopNow(message, needUpdate, updateRealDate); });
}

void DialogsManager::updateTopNow(const std::shared_ptr<TL_localMessage>& message, bool needUpdate,
                                  bool updateRealDate) {
    auto conversation = dialog(message);
    // A late or repeated older message must not push the top back, so nothing at all is changed
    // for it, not even the unread count.
    if (!conversation || holdsNewerServerTop(*conversation, message->n_id)) return;
    // The dialog's count and the overall count go up together; changing one alone would leave the
    // total out of step with the list.
    if (message->unread && !message->n_out) {
        addUnread(*conversation);
        MessagesManager::sharedManager().addUnreadCount(1);
    }
    conversation->top_message = message->n_id;
    // Sending a message moves the read mark up to it, whatever the mark was before.
    if (message->n_out) {
        conversation->last_marked_message = message->n_id;
        conversation->last_marked_date = message->date;
    }
    // A mark of 0 means none was set yet. For a first incoming message 12 the mark becomes 12, and
    // the test below (12 < 12) then leaves it alone.
    if (conversation->last_marked_message == 0) {
        conversation->last_marked_message = conversation->top_message;
        conversation->last_marked_date = conversation->last_message_date;
    }
    // Here the mark only moves forward: from 10, a read message 12 raises it to 12, while a read
    // message 8 changes nothing.
    if ((message->n_out || !message->unread) && conversation->last_marked_message < message->n_id) {
        conversation->last_marked_message = message->n_id;
        conversation->last_marked_date = message->date;
    }
    // When updateRealDate is true, the real date is put back after setLast_message_date, so the
    // date that comesBefore sorts by is the same as before this message.
    const int64_t realDate = conversation->last_real_message_date;
    conversation->setLast_message_date(message->date);
    if (updateRealDate) conversation->last_real_message_date = realDate;
    lumoro::save(conversation);
    // The batch path passes false and sends its own notices once all its messages are in.
    if (!needUpdate) return;
    const uint64_t position = positionForConversation(conversation);
    Notification::performData(DIALOG_MOVE_POSITION, info({{KEY_DIALOG, conversation}, {KEY_POSITION, position}}));
    postDialogEvent(conversation, kMessageAction);
}

void DialogsManager::setTopMessagesToDialogs(const std::vector<std::shared_ptr<TL_localMessage>>& messages,
                                             bool updateRealDate) {
    ASQueue::dispatchOnStageQueue([this, messages, updateRealDate] {
        // Counts only the messages handled in the direct branch below. updateTopNow reports its
        // own to the total, so none is counted twice.
        int32_t newUnread = 0;
        std::vector<std::shared_ptr<TL_conversation>> touched;
        for (const auto& message : messages) {
            if (!message) continue;
            auto conversation = dialog(message);
            // A dialog not found, or one whose top is at or below kLocalIdStart and not older than
            // the message, goes to updateTopNow, which turns away what is out of date. With a top
            // of 50, message 40 goes there and is refused, while message 60 takes the direct
            // branch. A top above kLocalIdStart is replaced directly, whatever the message's id.
            if (!conversation || (conversation->top_message <= kLocalIdStart &&
                                  conversation->top_message >= message->n_id)) {
                updateTopNow(message, false, false);
                conversation = dialog(message);
            } else {
                conversation->top_message = message->n_id;
                const int64_t realDate = conversation->last_real_message_date;
                conversation->setLast_message_date(message->date);
                if (updateRealDate) conversation->last_real_message_date = realDate;
                if (conversation->last_marked_message == 0) {
                    conversation->last_marked_message = conversation->top_message;
                    conversation->last_marked_date = conversation->last_message_date;
                }
                if ((message->n_out || !message->unread) && conversation->last_marked_message < message->n_id) {
                    conversation->last_marked_message = message->n_id;
                    conversation->last_marked_date = message->date;
                }
                if (!message->n_out && message->unread) {
                    addUnread(*conversation);
                    ++newUnread;
                }
            }
            // Ten messages in one conversation should cause one save and one event, so each
            // conversation is noted once.
            if (conversation && std::find(touched.begin(), touched.end(), conversation) == touched.end())
                touched.push_back(conversation);
            if (isPhoto(*message)) announceMedia(message);
        }
        MessagesManager::sharedManager().addUnreadCount(newUnread);
        // If nothing moved, each conversation sends its own event. If the order changed, a single
        // notice with the whole list replaces them, since several rows may have shifted at once.
        const bool orderKept = resortAndCheck();
        for (const auto& conversation : touched) {
            lumoro::save(conversation);
            if (orderKept) postDialogEvent(conversation, kMessageAction);
        }
        if (!orderKept) Notification::performData(DIALOGS_NEED_FULL_RESORT, info({{KEY_DIALOGS, list_}}));
    });
}

void DialogsManager::updateLastMessageForDialog(const std::shared_ptr<TL_conversation>& conversation) {
    if (!conversation || !conversation->peer) return;
    auto store = ChatEngine::store();
    // The store's answer comes through a callback, so the result is sent back to the stage queue
    // before the conversation is touched. The closure holds the conversation and so keeps it alive
    // until then.
    auto apply = [this, conversation](std::shared_ptr<TL_localMessage> last) {
        ASQueue::dispatchOnStageQueue([this, conversation, last] { applyLastMessage(conversation, last); });
    };
    // Without a store there is nothing to look up, and the conversation is treated as having no
    // messages.
    if (!store) {
        apply(nullptr);
        return;
    }
    store->lastMessageForPeer(*conversation->peer, apply);
}

// A null `last` means that no message was found: the top and the mark go back to 0 and the
// conversation is dated now. Otherwise both the top and the mark are set to the message, even if
// that moves them to a lower id after a deletion.
void DialogsManager::applyLastMessage(const std::shared_ptr<TL_conversation>& conversation,
                                      const std::shared_ptr<TL_localMessage>& last) {
    if (last) {
        auto& messages = MessagesManager::sharedManager();
        // A message already held in memory is kept, so the object that others point to is not
        // swapped for the store's copy.
        if (!messages.find(last->n_id)) messages.SVsetMessage(last);
        conversation->top_message = last->n_id;
        conversation->last_marked_message = last->n_id;
        conversation->setLast_message_date(last->date);
        conversation->last_marked_date = last->date;
    } else {
        conversation->last_marked_date = 0;
        conversation->top_message = 0;
        conversation->last_marked_message = 0;
        conversation->setLast_message_date(ChatEngine::now());
    }
    lumoro::save(conversation);
    Notification::performData(DIALOG_UPDATE, info({{KEY_DIALOG, conversation}}));
    postDialogEvent(conversation, kMessageAction);
    const uint64_t position = positionForConversation(conversation);
    Notification::performData(DIALOG_MOVE_POSITION, info({{KEY_DIALOG, conversation}, {KEY_POSITION, position}}));
}

// Works from messages still held in memory; an id that is not found there is passed over. Several
// deleted messages of one conversation lead to a single lookup of its last message.
void DialogsManager::deleteMessages(const std::vector<int32_t>& ids) {
    std::vector<std::shared_ptr<TL_conversation>> affected;
    for (int32_t id : ids) {
        auto message = MessagesManager::sharedManager().find(id);
        auto conversation = message ? getDDialog(message) : nullptr;
        if (!conversation && message) conversation = dialog(message);
        if (conversation && std::find(affected.begin(), affected.end(), conversation) == affected.end())
            affected.push_back(conversation);
    }
    for (const auto& conversation : affected) updateLastMessageForDialog(conversation);
}

void DialogsManager::setTopMessageToDialog(const std::shared_ptr<TL_localMessage>& message, bool updateRealDate) {
    if (!message) return;
    ASQueue::dispatchOnStageQueue([this, message, updateRealDate] {
        // The media joins the index before the top message changes, in the same queued task, so
        // listeners hear of the media first.
        if (isPhoto(*message) || isDocument(*message)) announceMedia(message);
        updateTopNow(message, true, updateRealDate);
    });
}

void DialogsManager::updateReadList(const std::vector<int32_t>& ids) {
    auto store = ChatEngine::store();
    if (!store || ids.empty()) return;
    const std::vector<int64_t> wide(ids.begin(), ids.end());
    // The rows are fetched before they are marked as read, because applyReadMessages uses their
    // stored unread flag to tell which ones still count. Marking them first would make every row
    // look already read and leave the counters too high.
    store->messagesForIds(wide, false, false, [this, ids](std::vector<std::shared_ptr<TL_localMessage>> stored) {
        ASQueue::dispatchOnStageQueue([this, stored] { applyReadMessages(stored); });
        if (auto store = ChatEngine::store()) store->markMessagesAsRead(ids, nullptr);
    });
}

void DialogsManager::applyReadMessages(const std::vector<std::shared_ptr<TL_localMessage>>& stored) {
    int32_t wereCounted = 0;
    std::vector<std::shared_ptr<TL_conversation>> touched;
    auto& messages = MessagesManager::sharedManager();
    for (const auto& message : stored) {
        if (!message) continue;
        if (auto held = messages.find(message->n_id)) held->unread = false;
        // A row already read in the store has been counted off before, so it is passed over.
        auto conversation = message->unread ? dialog(message) : nullptr;
        if (!conversation) continue;
        if (!message->n_out) {
            // subUnread stops at zero, so only real decreases are added up. With a count of 2 and
            // three messages read, the dialog goes 2, 1, 0, 0 and the total drops by 2, not 3.
            if (conversation->unread_count != 0) ++wereCounted;
            subUnread(*conversation);
        }
        if (conversation->last_marked_message < message->n_id) {
            conversation->last_marked_message = message->n_id;
            conversation->last_marked_date = message->date;
        }
        if (std::find(touched.begin(), touched.end(), conversation) == touched.end()) touched.push_back(conversation);
    }
    for (const auto& conversation : touched) {
        lumoro::save(conversation);
        Notification::performData(DIALOG_UPDATE, info({{KEY_DIALOG, conversation}}));
        postDialogEvent(conversation, kUnreadCountAction);
    }
    // The total changes once for the whole list, by exactly what the dialogs lost.
    messages.addUnreadCount(-wereCounted);
}

// Changes no counter itself. The read event it posts reaches this manager's own observer, which
// goes through updateReadList to the store and then applyReadMessages. An empty id list ends in
// updateReadList.
void DialogsManager::markAllMessagesAsRead(const std::shared_ptr<TL_conversation>& conversation) {
    if (!conversation) return;
    const std::vector<int32_t> ids = MessagesManager::sharedManager().markAllInDialog(*conversation);
    Notification::performData(MESSAGE_READ_EVENT, info({{KEY_MESSAGE_ID_LIST, ids}}));
    postDialogEvent(conversation, kUnreadCountAction);
}

void DialogsManager::clearHistory(const std::shared_ptr<TL_conversation>& conversation, Completion completion) {
    if (!conversation) return;
    if (type(*conversation) == dialog_type::kSecret) {
        clearLocally(conversation, std::move(completion));
        return;
    }
    _clearHistory(conversation, 0, [this, conversation, completion] { clearLocally(conversation, completion); });
}

void DialogsManager::clearLocally(const std::shared_ptr<TL_conversation>& conversation, Completion completion) {
    conversation->top_message = 0;
    // The total must drop before the dialog's count is cleared: with 4 unread it falls by 4, while
    // the other order would subtract 0.
    MessagesManager::sharedManager().addUnreadCount(-conversation->unread_count);
    conversation->setUnread_count(0);
    lumoro::save(conversation);
    postDialogEvent(conversation, kMessageAction, false);
    // The completion goes to the store with the deletion, so it does not run when there is no
    // store.
    if (auto store = ChatEngine::store()) store->deleteMessagesInDialog(*conversation, std::move(completion));
}

void DialogsManager::deleteDialog(const std::shared_ptr<TL_conversation>& conversation, Completion completion) {
    if (!conversation) {
        LUM_LOG_ERROR("dialog is nil, check this");
        return;
    }
    const int32_t kind = type(*conversation);
    // Broadcasts are removed directly, without the _clearHistory step.
    if (kind == dialog_type::kBroadcast) {
        deleteLocally(conversation, std::move(completion));
        return;
    }
    if (kind == dialog_type::kUser || (kind == dialog_type::kChat && leftOrGone(*conversation))) {
        _clearHistory(conversation, 0, [this, conversation, completion] { deleteLocally(conversation, completion); });
    }
}

void DialogsManager::_clearHistory(const std::shared_ptr<TL_conversation>&, int32_t, Completion) {
    // This client has no service request for it: nothing is cleared there.
}

// The store's row goes first; only when the store calls back is the record taken out of memory.
// The completion goes to the main queue without waiting for that stage task, so it may run while
// the list still holds the dialog. With no store, nothing is removed and the completion does not
// run.
void DialogsManager::deleteLocally(const std::shared_ptr<TL_conversation>& conversation, Completion completion) {
    auto store = ChatEngine::store();
    if (!store) return;
    store->deleteDialog(*conversation, [this, conversation, completion] {
        ASQueue::dispatchOnStageQueue([this, conversation] {
            if (conversation->peer) removeObjectWithKey(peer_id(*conversation->peer));
            Notification::performData(DIALOG_DELETE, info({{KEY_DIALOG, conversation}}));
            // What the removed dialog still had unread leaves the total with it; otherwise that
            // part could never be read away.
            MessagesManager::sharedManager().addUnreadCount(-conversation->unread_count);
        });
        if (completion) plat::runOnMainQueue(completion);
    });
}

// Sends the whole list as it stands, so that listeners rebuild their view instead of moving single
// rows.
void DialogsManager::dropped() {
    Notification::performData(DIALOGS_NEED_FULL_RESORT, info({{KEY_DIALOGS, list_}}));
}

}  // namespace lumoro
