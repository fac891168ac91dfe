/*
 * Joins the application shell to the chat model. openAccountStore() installs the engine's links
 * for the account and fills the managers from the store, after which users can be found by number
 * or id and handed out as plain ChatUserRef values. sendText() uses the open conversation when it
 * is the right one and otherwise writes to the message base directly. dropChatModel() empties the
 * model's managers and histories again.
 */
#include "app/EngineShellChat.h"

#include "app/ChatStoreParts.h"
#include "app/OwnChatUser.h"
#include "chat/store/DirectoryLookup.h"
#include "chat/engine/BroadcastManager.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatManagersLink.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/FullChatManager.h"
#include "chat/engine/SenderItem.h"
#include "chat/engine/SharedManager.h"
#include "chat/engine/UsersManager.h"
#include "chat/store/ChatHistoryController.h"
#include "chat/store/Storage.h"
#include "directory/model/NewContactsManager.h"
#include "app/MessagesConversationScreen.h"
#include "app/RightViewController.h"
#include "app/Sorvanta.h"
#include "chat/ui/conversation/OneToOneText.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "store/sqlBase.h"

namespace lumoro {

namespace {
// The space is added only with a last name: "Ann" and "" give "Ann", not "Ann ".
ChatUserRef refOf(const SVUser& user) {
    ChatUserRef ref;
    ref.id = user.n_id;
    ref.phone = user.phone;
    ref.name = user.first_name + (user.last_name.empty() ? "" : " " + user.last_name);
    return ref;
}
}  // namespace

// A store handed to this object wins over the shared one.
Storage& EngineShellChat::storage() const { return storage_ ? *storage_ : Storage::manager(); }

void EngineShellChat::openAccountStore() {
    Storage& store = storage();
    // Comes before the links and the reads below, so that they work on the store of the new
    // account.
    store.accountChanged();
    // The empty deleter makes this pointer a mere reference: the engine does not own the store,
    // which must outlive its use there.
    ChatEngine::install(std::shared_ptr<ChatStoreLink>(&store, [](ChatStoreLink*) {}),
                        std::make_shared<ChatManagersLink>([](int32_t userId) {
                            if (Sorvanta* sorvanta = Sorvanta::sharedInstance()) sorvanta->showUserInfoWithUserId(userId);
                            else LUM_LOG_ERROR("User nil: no main window for the page of user %d", userId);
                        }));
    // The chat model's caches start from what the store keeps.
    store.users([directory = directory_](std::vector<std::shared_ptr<SVUser>> users) {
        // The stored users go in first; the account's own user is then worked out from the same
        // list and added on top. The captured directory pointer is a copy, so the directory lasts
        // until this has run.
        UsersManager::sharedManager().addFromDB(users);
        LUM_LOG_INFO("the chat model holds %zu stored users", users.size());
        if (auto own = ownChatUser(users, ChatEngine::callId(), directory.get())) {
            UsersManager::sharedManager().add({own});
            LUM_LOG_INFO("the account's own chat user %d is made", own->n_id);
        }
    });
    store.chats([](std::vector<std::shared_ptr<SVChat>> chats) {
        ChatsManager::sharedManager().add(ChatsManager::List(chats.begin(), chats.end()));
    });
    FullChatManager::sharedManager().loadStored();
    BroadcastManager::sharedManager().loadBroadcastList(store.broadcastList());
    joinChatStoreParts(store);
    LUM_LOG_INFO("the account's chat store is open");
}

bool EngineShellChat::allSendersSaved() { return SenderItem::allSendersSaved(); }

void EngineShellChat::appTerminatedNeedSaveSenders(std::function<void()> done) {
    SenderItem::appTerminatedNeedSaveSenders(std::move(done));
}

// A service user, known by number, becomes a chat user under the
// directory's name: the one-to-one road reaches them and their page opens.
std::optional<ChatUserRef> EngineShellChat::userWithPhone(const std::string& phone) {
    // Without a number there is nobody to look up, and no contact is made for an empty one.
    if (phone.empty()) return std::nullopt;
    const auto record = directory_ ? directory_->getUserInfo(phone) : nullptr;
    // With no directory, or no record in it, the contact is asked for with an empty name.
    auto user = UsersManager::sharedManager().contactWithNumber(phone, record ? record->getName() : std::string());
    if (!user) return std::nullopt;
    return refOf(*user);
}

std::optional<ChatUserRef> EngineShellChat::userWithId(int32_t id) {
    // Only finds users the model already holds; unlike userWithPhone(), it makes none.
    auto user = UsersManager::sharedManager().find(id);
    if (!user) return std::nullopt;
    return refOf(*user);
}

std::optional<ChatUserRef> EngineShellChat::currentUser() {
    auto user = UsersManager::currentUser();
    if (!user) return std::nullopt;
    // Made before the directory was at hand: its names now.
    if (auto record = directory_ && user->first_name == user->phone ? directory_->getUserInfo(user->phone) : nullptr;
        record && !record->getName().empty()) {
        // Reached only while the first name is still the bare number and the directory has a name
        // to offer. Once the names are set the test fails, so later calls skip this.
        const auto [first, last] = namesOfDirectoryName(record->getName());
        UsersManager::sharedManager().updateAccount(first, last);
        // Read again, so that the reference returned below carries the new names.
        user = UsersManager::currentUser();
    }
    return refOf(*user);
}

bool EngineShellChat::sendText(const ChatUserRef& user, const std::string& text) {
    // False here means that nothing was stored or sent.
    if (user.phone.empty() || text.empty()) return false;
    if (auto* right = dynamic_cast<RightViewController*>(Sorvanta::rightViewController())) {
        auto open = std::dynamic_pointer_cast<MessagesConversationScreen>(right->messagesViewController());
        auto dialog = open ? open->dialog() : nullptr;
        // The open screen is used only if its conversation is with this very number; any other
        // falls through to the direct road.
        if (dialog && dialog->wType == 1 && dialog->mRemoteUUID == user.phone) {
            // The screen takes over from here, so true says the text was handed on, not that it
            // has left.
            open->screen()->sendMessage(text);
            return true;
        }
    }
    sqlBase& store = store_ ? *store_ : sqlBase::shareMyDdataBase();
    // An account without a number of its own goes on with an empty string.
    const std::string own = store.mCallId().value_or("");
    lumMessage message = OneToOneText::message(text, own, user.phone);
    const std::optional<std::string> json = message.encodeToString();
    // A message that cannot be encoded is given up before a row is written.
    if (!json) return false;
    const OneToOneText sent = OneToOneText::send(telephony_, store, own, user.phone, own, user.phone, *json, message);
    // Posted after the send, when the new row is there for listeners to read.
    Notification::performData(WHATSUP_UPDATE);
    LUM_LOG_INFO("a reply to %s is stored in row %d", user.phone.c_str(), sent.rowId);
    // State 4 is the one result reported as false, though the row has been written by then.
    return sent.state != 4;
}

void EngineShellChat::syncContacts() {
    // The reload waits for openAccountStore(): until the engine has a store, the call ends here
    // with a log line.
    if (!ChatEngine::store()) {
        LUM_LOG_INFO("no chat store is open: the contacts are not read");
        return;
    }
    LUM_LOG_INFO("the contacts are read again by the contacts manager");
    NewContactsManager::sharedManager().fullReload();
}

void EngineShellChat::dropChatModel() {
    // The managers and the histories are dropped separately, so both calls are needed to empty the
    // model.
    DroppableManager::dropAll();
    ChatHistoryController::dropAll();
}

}  // namespace lumoro
