/*
 * Answers the engine's model calls by forwarding them to the shared managers for dialogs,
 * messages, users, chats, full chats and broadcasts. fullName and inputUser swap the record passed
 * in for the held user of the same id and have a fallback when there is none. Opening a user's
 * page goes to a callback; while that is unset the request is logged instead, and missing reports
 * it.
 */
#include "chat/engine/ChatManagersLink.h"

#include "chat/engine/BroadcastManager.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/DialogsManager.h"
#include "chat/engine/FullChatManager.h"
#include "chat/engine/MessagesManager.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {
namespace {

// The held user of that record, so the kept texts are found.
std::shared_ptr<SVUser> held(const SVUser& user) { return UsersManager::sharedManager().find(user.n_id); }

}  // namespace

std::shared_ptr<TL_conversation> ChatManagersLink::find(int32_t peerId) {
    return DialogsManager::sharedManager().find(peerId);
}

void ChatManagersLink::add(const std::shared_ptr<TL_conversation>& dialog) {
    // The manager takes a list, so the dialog is wrapped in one; a null dialog is dropped here.
    if (dialog) DialogsManager::sharedManager().add({dialog});
}

std::shared_ptr<TL_conversation> ChatManagersLink::createDialogForMessage(const std::shared_ptr<SVMessage>& message) {
    return message ? DialogsManager::sharedManager().createDialogForMessage(*message) : nullptr;
}

void ChatManagersLink::updateTop(const std::shared_ptr<TL_localMessage>& message, bool needUpdate,
                                 bool update_real_date) {
    DialogsManager::sharedManager().updateTop(message, needUpdate, update_real_date);
}

void ChatManagersLink::SVsetMessage(const std::shared_ptr<TL_localMessage>& message) {
    MessagesManager::sharedManager().SVsetMessage(message);
}

std::shared_ptr<SVUser> ChatManagersLink::findUser(int32_t userId) { return UsersManager::sharedManager().find(userId); }

std::string ChatManagersLink::fullName(const SVUser& user) {
    auto user_ = held(user);
    // A user who isn't held has no kept texts to find, so the name is put together from the record
    // itself.
    return user_ ? lumoro::fullName(user_) : user.first_name + " " + user.last_name;
}

std::string ChatManagersLink::dialogFullName(const SVUser& user) { return lumoro::dialogFullName(user); }

std::shared_ptr<SVInputUser> ChatManagersLink::inputUser(const SVUser& user) {
    auto user_ = held(user);
    // Gives an empty input user, not null, when the user isn't held, so a null test in the caller
    // doesn't detect an unknown user.
    return user_ ? lumoro::inputUser(user_) : TL_inputUserEmpty::create();
}

std::shared_ptr<SVChat> ChatManagersLink::findChat(int32_t chatId) {
    return ChatsManager::sharedManager().findChat(chatId);
}

std::shared_ptr<SVEncryptedChat> ChatManagersLink::findEncryptedChat(int32_t chatId) {
    return ChatsManager::sharedManager().findEncryptedChat(chatId);
}

int32_t ChatManagersLink::getOnlineCount(int32_t chatId) {
    return FullChatManager::sharedManager().getOnlineCount(chatId);
}

void ChatManagersLink::showUserInfoWithUserId(int32_t userId) {
    if (showUserPage_) showUserPage_(userId);
    else logUnsetLink("ChatManagersLink.showUserInfoWithUserId", "the page of user " + std::to_string(userId));
}

UnsetLinks ChatManagersLink::missing() const {
    UnsetLinks unset;
    // Uses the same name as the log line in showUserInfoWithUserId, so both reports point to the
    // same link.
    noteUnset(unset, "ChatManagersLink.showUserInfoWithUserId", showUserPage_);
    return unset;
}

std::shared_ptr<TL_broadcast> ChatManagersLink::findBroadcast(int32_t broadcastId) {
    return BroadcastManager::sharedManager().find(broadcastId);
}

}  // namespace lumoro
