#pragma once
// What the chat engine's rules need of the parts of the chat model that
// later layers own: the caches on the stage queue (dialogs, messages, users,
// chats, full chats, broadcast lists), a secret chat's key state and the
// application's user page. The chat managers implement it; until one is
// installed (ChatEngine::install) every lookup reads as absent and every
// change is dropped. Lookups answer synchronously (inline when the caller
// is already on the stage queue); changes may be queued.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "schema/Schema.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

class ChatModelLink {
public:
    virtual ~ChatModelLink() = default;

    // Dialogs cache, keyed by signed peer id (a group chat is its id negated).
    virtual std::shared_ptr<TL_conversation> find(int32_t peerId) = 0;
    virtual void add(const std::shared_ptr<TL_conversation>& dialog) = 0;
    // A new placeholder dialog for the message's peer, added to the cache.
    virtual std::shared_ptr<TL_conversation> createDialogForMessage(const std::shared_ptr<SVMessage>& message) = 0;
    // Makes the message its dialog's top message (unless a newer server
    // message holds that place) and saves the dialog.
    virtual void updateTop(const std::shared_ptr<TL_localMessage>& message, bool needUpdate, bool update_real_date) = 0;

    // Message cache: files the message under its id.
    virtual void SVsetMessage(const std::shared_ptr<TL_localMessage>& message) = 0;

    // Users cache and a user's texts.
    virtual std::shared_ptr<SVUser> findUser(int32_t userId) = 0;
    virtual std::string fullName(const SVUser& user) = 0;
    virtual std::string dialogFullName(const SVUser& user) = 0;
    virtual std::shared_ptr<SVInputUser> inputUser(const SVUser& user) = 0;

    // Chats cache: a group chat or a secret chat under its chat id.
    virtual std::shared_ptr<SVChat> findChat(int32_t chatId) = 0;
    virtual std::shared_ptr<SVEncryptedChat> findEncryptedChat(int32_t chatId) = 0;
    // Full-chat cache: the chat's members online, -1 when not known.
    virtual int32_t getOnlineCount(int32_t chatId) = 0;

    // Broadcast-list cache.
    virtual std::shared_ptr<TL_broadcast> findBroadcast(int32_t broadcastId) = 0;

    // A secret chat's key state (0 waiting, 1 established, 2 cancelled);
    // none when the chat has none.
    virtual std::optional<int32_t> secretChatState(int32_t chatId) = 0;

    // The application shell: shows the information page of a known user.
    virtual void showUserInfoWithUserId(int32_t userId) = 0;

    // What this link only logs.
    virtual UnsetLinks missing() const { return {}; }
};

}  // namespace lumoro
