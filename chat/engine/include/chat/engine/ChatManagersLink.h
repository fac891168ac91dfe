#pragma once
// The chat model link over the shared managers: what the categories and
// rules ask of the caches is answered by the dialogs, messages, users,
// chats and full-chat managers. The application installs it with the store
// (ChatEngine::install). The broadcast lists come from the
// broadcast manager; the secret-chat key state belongs to a later layer and
// answers as absent here. The user page is the application's: it hands in
// the way to show it (none: the request is logged).

#include <functional>

#include "chat/engine/ChatModelLink.h"

namespace lumoro {

class ChatManagersLink : public ChatModelLink {
public:
    using ShowUserPage = std::function<void(int32_t userId)>;
    explicit ChatManagersLink(ShowUserPage showUserPage = {}) : showUserPage_(std::move(showUserPage)) {}

    std::shared_ptr<TL_conversation> find(int32_t peerId) override;
    void add(const std::shared_ptr<TL_conversation>& dialog) override;
    std::shared_ptr<TL_conversation> createDialogForMessage(const std::shared_ptr<SVMessage>& message) override;
    void updateTop(const std::shared_ptr<TL_localMessage>& message, bool needUpdate, bool update_real_date) override;
    void SVsetMessage(const std::shared_ptr<TL_localMessage>& message) override;
    std::shared_ptr<SVUser> findUser(int32_t userId) override;
    std::string fullName(const SVUser& user) override;
    std::string dialogFullName(const SVUser& user) override;
    std::shared_ptr<SVInputUser> inputUser(const SVUser& user) override;
    std::shared_ptr<SVChat> findChat(int32_t chatId) override;
    std::shared_ptr<SVEncryptedChat> findEncryptedChat(int32_t chatId) override;
    int32_t getOnlineCount(int32_t chatId) override;
    std::shared_ptr<TL_broadcast> findBroadcast(int32_t broadcastId) override;
    std::optional<int32_t> secretChatState(int32_t) override { return std::nullopt; }
    void showUserInfoWithUserId(int32_t userId) override;
    UnsetLinks missing() const override;

private:
    ShowUserPage showUserPage_;
};

}  // namespace lumoro
