// What each update does to the chat model (SVProccessUpdates).
#include "ChatText.h"
#include "chat/engine/BlockedUsersManager.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/ConversationRules.h"
#include "chat/engine/Crypto.h"
#include "chat/engine/DialogsManager.h"
#include "chat/engine/EncryptedChatExtensions.h"
#include "chat/engine/EncryptedParams.h"
#include "chat/engine/FullChatManager.h"
#include "chat/engine/LocalMessageRecord.h"
#include "chat/engine/MessageSender.h"
#include "chat/engine/MessagesManager.h"
#include "chat/engine/PeerExtensions.h"
#include "chat/engine/SVProccessUpdates.h"
#include "chat/engine/SecretMessageConverter.h"
#include "chat/engine/SecretPayload.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "foundation/Notification.h"
#include "foundation/SVDateUtils.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {

std::shared_ptr<TL_localMessage> receivedShortMessage(int32_t id, int32_t fromId, std::shared_ptr<SVPeer> peer,
                                                      int32_t date, const std::string& text) {
    // The text comes without media, so the media is empty, and the local and random ids are made
    // here.
    return TL_localMessage::create(id, fromId, std::move(peer), false, true, date, text, TL_messageMediaEmpty::create(),
                                   MessageSender::getFakeMessageId(), rand_long(), TL_localMessage::kDelivered);
}

void post(const char* name, UserInfo info) { Notification::performData(name, std::make_shared<UserInfo>(std::move(info))); }

// The peer has accepted: the shared key from its public value and our exponent.
void establish(const std::shared_ptr<TL_encryptedChat>& chat, UpdateStateStore* store) {
    auto params = EncryptedParams::findAndCreate(chat->n_id);
    // Both come from the params kept for this chat; without them no shared key can be computed,
    // and the chat is left as it was.
    const Bytes prime = params->dh_prime(), exponent = params->a();
    if (prime.empty() || exponent.empty()) {
        LUM_LOG_ERROR("secret chat %d was accepted without a key exchange of ours; ignored", chat->n_id);
        return;
    }
    // A public value of 1 would make the shared key 1 whatever our exponent is, and p-1 would
    // leave just 1 or p-1, so such values are refused before a key is computed.
    if (!EncryptedParams::isSafePublicValue(chat->g_a_or_b, prime)) {
        LUM_LOG_ERROR("secret chat %d was accepted with a public value outside (1, p-1); refused", chat->n_id);
        return;
    }
    auto key = Crypto::exp(chat->g_a_or_b, exponent, prime);
    if (!key) return;
    // Computed before the next line moves the key away.
    params->setKeyFingerprints(SecretPayload::fingerprintNumber(*key));
    params->setEncryptKey(std::move(*key));
    params->setAccessHash(chat->access_hash);
    params->setState(EncryptedParams::kEstablished);
    // Saved after fingerprint, key, access hash and state are all set, so the stored params do not
    // describe a half-finished exchange.
    params->save();
    // The state store is optional: without it the chat still enters the manager in memory.
    if (store) store->insertEncryptedChat(chat);
    ChatsManager::sharedManager().add({chat});
    auto& dialogs = DialogsManager::sharedManager();
    // Memory is asked first, then the engine's store; a dialog found there is added to the manager
    // so that later lookups find it.
    auto dialog = dialogs.findBySecretId(chat->n_id);
    if (!dialog) {
        if (auto links = ChatEngine::store()) dialog = links->selectConversation(*TL_peerSecret::create(chat->n_id));
        if (dialog) dialogs.add({dialog});
    }
    // The key is already saved by now; without a dialog just the notice and the event are left
    // out.
    if (!dialog) return;
    auto user = peerUser(*chat);
    MessagesManager::notifyConversation(peer_id(*dialog->peer), user ? fullName(user) : std::string(),
                                        chattext::localized("MessageService.Action.JoinedSecretChat"));
    postDialogEvent(dialog, "message", false);
}

void discard(const SVEncryptedChat& chat) {
    // A discard for an unknown chat is ignored before findAndCreate() could make params for it.
    if (!ChatsManager::sharedManager().find(chat.n_id)) return;
    auto params = EncryptedParams::findAndCreate(chat.n_id);
    params->setState(EncryptedParams::kCancelled);
    params->save();
    // The dialog is not removed here; it gets an event so that observers can show the new state.
    if (auto dialog = DialogsManager::sharedManager().findBySecretId(chat.n_id)) postDialogEvent(dialog, "message", false);
}

void encryption(const TL_updateEncryption& update, UpdateStateStore* store) {
    // Accepted and discarded chats are handled; an update with another chat type, or with none,
    // has no effect.
    if (auto accepted = std::dynamic_pointer_cast<TL_encryptedChat>(update.chat))
        establish(accepted, store);
    else if (update.chat && dynamic_cast<TL_encryptedChatDiscarded*>(update.chat.get()))
        discard(*update.chat);
}

void newEncryptedMessage(const SVUpdate& update) {
    // Messages for a chat the manager does not know are dropped before a conversion is tried.
    if (!update.encrypted_message || !ChatsManager::sharedManager().find(update.encrypted_message->chat_id)) return;
    // The converter can yield nothing, in which case no message is added.
    if (auto local = SecretMessageConverter::defaultMessage(*update.encrypted_message))
        MessagesManager::addAndUpdateMessage(local);
}

void readMessages(const SVUpdate& update) {
    for (int32_t id : update.messages)
        if (auto message = MessagesManager::sharedManager().find(id)) message->unread = false;
    // Carries each id of the update, whether or not it was found in memory, and follows the loop
    // so that observers see the flags already cleared. SelfDestructionController listens for this
    // event and starts the countdown of secret messages.
    post(MESSAGE_READ_EVENT, UserInfo{{KEY_MESSAGE_ID_LIST, update.messages}});
}

void deleteMessages(const SVUpdate& update) {
    auto store = ChatEngine::store();
    if (!store) return;
    // Copied because the store's callback may run after the update is gone.
    const std::vector<int32_t> ids = update.messages;
    // Posted from the callback, so observers hear of the deletion after the store has answered.
    store->deleteMessages(ids, [ids](bool) { post(MESSAGE_DELETE_EVENT, UserInfo{{KEY_MESSAGE_ID_LIST, ids}}); });
}

void chatParticipants(const SVUpdate& update, UpdateStateStore* store) {
    if (!update.participants) return;
    auto& fullChats = FullChatManager::sharedManager();
    auto chat = fullChats.find(update.participants->chat_id);
    if (!chat) {
        // With no full chat in memory to change, the chat is asked for instead and the
        // participants of this update are not applied.
        fullChats.loadIfNeed(update.participants->chat_id);
        return;
    }
    // The new list replaces the old one as a whole, and the event below carries it along, so
    // observers need no lookup.
    chat->participants = update.participants;
    if (store) store->insertFullChat(chat);
    post(CHAT_UPDATE_PARTICIPANTS, UserInfo{{KEY_CHAT_ID, chat->n_id}, {KEY_PARTICIPANTS, chat->participants}});
}

void userPhoto(const SVUpdate& update) {
    auto user = UsersManager::sharedManager().find(update.user_id);
    if (!user) return;
    user->photo = update.photo;
    // No completion is passed, so the event below does not wait for the store.
    if (auto store = ChatEngine::store()) store->insertUsers({user}, nullptr);
    post(USER_UPDATE_PHOTO, UserInfo{{KEY_USER, user}, {KEY_PREVIOUS, update.previous}});
}

constexpr int32_t kServiceUser = 777000;

// A notice from the service user about a sign-in elsewhere.
void newAuthorization(const SVUpdate& update) {
    auto store = ChatEngine::store();
    // The dialog should exist before the message is added. It is looked for in the store, and made
    // from the service user and saved when missing; if that user is unknown too, the message is
    // added without this step.
    auto dialog = store ? store->selectConversation(*TL_peerUser::create(kServiceUser)) : nullptr;
    if (!dialog) {
        if (auto serviceUser = UsersManager::sharedManager().find(kServiceUser)) {
            dialog = DialogsManager::sharedManager().createDialogForUser(*serviceUser);
            save(dialog);
        }
    }
    const std::string when = chattext::fill("%@, %@ at %@", {SVDateUtils::stringForDayOfWeek(update.date),
                                                             SVDateUtils::stringForDialogTime(update.date),
                                                             SVDateUtils::stringForShortTime(update.date)});
    auto me = UsersManager::currentUser();
    // Without a current user the name is left empty and the rest of the text still stands.
    const std::string text = chattext::fill(chattext::localized("Notification.NewAuthDetected"),
                                            {me ? me->first_name : std::string(), when, update.device, update.location});
    // The message is dated now, while its text quotes the date of the update.
    MessagesManager::addAndUpdateMessage(receivedShortMessage(0, kServiceUser, TL_peerUser::create(ChatEngine::ownUserId()),
                                                              ChatEngine::now(), text));
}

// A service message announcing that a contact joined.
void contactRegistered(const SVUpdate& update) {
    auto user = UsersManager::sharedManager().find(update.user_id);
    // An unknown user gives an empty name, and the message is still added.
    const std::string text =
        chattext::fill(chattext::localized("Notification.UserRegistred"), {user ? fullName(user) : std::string()});
    // The text travels inside the action, here a TL_messageActionEncryptedChat, and both sender
    // and peer are the contact who joined.
    MessagesManager::addAndUpdateMessage(TL_localMessageService::create(
        0, update.user_id, TL_peerUser::create(update.user_id), true, false, update.date,
        TL_messageActionEncryptedChat::create(text), MessageSender::getFakeMessageId(), rand_long(),
        TL_localMessage::kDelivered));
}

}  // namespace

void SVProccessUpdates::proccessStatefulMessage(const SVUpdateContainer& container, bool needSave) {
    // The state moves forward before the contents are handled; with needSave false the contents
    // are handled and this step is left out.
    if (needSave) applyUpdate(container);
    // A container brings a short chat message, a short private message, or a list with no single
    // update. A single update of another type changes nothing beyond the step above.
    if (auto chat = dynamic_cast<TL_updateShortChatMessage*>(container.update.get())) {
        MessagesManager::addAndUpdateMessage(
            receivedShortMessage(chat->n_id, chat->from_id, TL_peerChat::create(chat->chat_id), chat->date, chat->message));
    } else if (auto message = dynamic_cast<TL_updateShortMessage*>(container.update.get())) {
        // The peer is the current user, as the recipient, and from_id names the other side; for
        // the group message above the peer is the chat.
        MessagesManager::addAndUpdateMessage(receivedShortMessage(
            message->n_id, message->from_id, TL_peerUser::create(UsersManager::currentUserId()), message->date,
            message->message));
    } else if (!container.update) {
        // An element that is not an SVUpdate becomes null in the cast and is skipped by
        // proccessUpdate().
        for (const auto& element : container.list) proccessUpdate(std::dynamic_pointer_cast<SVUpdate>(element));
    }
}

void SVProccessUpdates::updateShort(const TL_updateShort& update) {
    // With no state yet a default one is made, so that the date has somewhere to go. The date
    // alone is changed here, and it is saved before the update is handled.
    if (!updateState_) updateState_ = SVUpdateState();
    updateState_->setDate(update.date);
    saveUpdateState();
    proccessUpdate(update.update);
}

// Hands one update to the code for its concrete type. Fields are mostly read through the base
// type, so the casts serve as the test; an update of a type not listed here is ignored.
void SVProccessUpdates::proccessUpdate(const std::shared_ptr<SVUpdate>& update) {
    if (!update) return;
    SVUpdate* raw = update.get();
    if (dynamic_cast<TL_updateNewMessage*>(raw)) {
        // A message that cannot be converted yields null and is dropped.
        if (auto local = convertReceivedMessage(update->message)) MessagesManager::addAndUpdateMessage(local);
    } else if (dynamic_cast<TL_updateReadMessages*>(raw)) {
        readMessages(*update);
    } else if (dynamic_cast<TL_updateDeleteMessages*>(raw)) {
        deleteMessages(*update);
    } else if (dynamic_cast<TL_updateNotifySettings*>(raw)) {
        // The peer sits one level inside another object and either may be absent; settings for a
        // dialog the manager does not hold are ignored.
        if (update->peer && update->peer->peer)
            if (auto dialog = DialogsManager::sharedManager().find(peer_id(*update->peer->peer)))
                updateNotifySettings(dialog, update->notify_settings);
    } else if (dynamic_cast<TL_updateChatParticipants*>(raw)) {
        chatParticipants(*update, store_.get());
    } else if (auto encrypted = dynamic_cast<TL_updateEncryption*>(raw)) {
        encryption(*encrypted, store_.get());
    } else if (dynamic_cast<TL_updateNewEncryptedMessage*>(raw)) {
        newEncryptedMessage(*update);
    } else if (dynamic_cast<TL_updateEncryptedMessagesRead*>(raw)) {
        // Marks the whole dialog as read, not single messages.
        if (auto dialog = DialogsManager::sharedManager().findBySecretId(update->chat_id))
            DialogsManager::sharedManager().markAllMessagesAsRead(dialog);
    } else if (dynamic_cast<TL_updateUserPhoto*>(raw)) {
        userPhoto(*update);
    } else if (dynamic_cast<TL_updateUserStatus*>(raw)) {
        // A status for our own account is not applied.
        if (update->user_id != ChatEngine::ownUserId()) UsersManager::sharedManager().setUserStatus(update->status, update->user_id);
    } else if (dynamic_cast<TL_updateChatUserTyping*>(raw) || dynamic_cast<TL_updateUserTyping*>(raw) ||
               dynamic_cast<TL_updateEncryptedChatTyping*>(raw)) {
        // The three kinds of typing share one event; the update goes along so that observers can
        // tell them apart.
        post(USER_TYPING, UserInfo{{KEY_SHORT_UPDATE, update}});
    } else if (dynamic_cast<TL_updateUserBlocked*>(raw)) {
        BlockedUsersManager::sharedManager().updateBlocked(update->user_id, update->blocked);
    } else if (dynamic_cast<TL_updateNewAuthorization*>(raw)) {
        newAuthorization(*update);
    } else if (dynamic_cast<TL_updateContactRegistered*>(raw)) {
        contactRegistered(*update);
    }
}

}  // namespace lumoro
