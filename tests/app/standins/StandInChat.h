#pragma once
// The chat engine until it joins: a user cache filled by whoever knows users
// (tests, the demo), waiting messages as rows of the local message table
// that a quit saves as failed (delivery state 8) on the chat stage queue, and
// no sending: a text handed to it is logged and not sent.

#include <mutex>
#include <vector>

#include "app/neighbours/ShellChat.h"

namespace lumoro {

class sqlBase;

class StandInChat : public ShellChat {
public:
    static constexpr int32_t kFailedState = 8;

    explicit StandInChat(sqlBase* store = nullptr) : store_(store) {}

    void addUser(ChatUserRef user);
    void setCurrentUser(std::optional<ChatUserRef> user) { current_ = std::move(user); }
    // A message row of the local store that waits to be sent.
    void addWaitingMessage(int32_t messageRowId);
    size_t waitingCount() const;
    // What was asked to be sent, in order (nothing of it is sent).
    const std::vector<std::pair<ChatUserRef, std::string>>& refusedTexts() const { return refused_; }

    bool allSendersSaved() override;
    void appTerminatedNeedSaveSenders(std::function<void()> done) override;
    std::optional<ChatUserRef> userWithPhone(const std::string& phone) override;
    std::optional<ChatUserRef> userWithId(int32_t id) override;
    std::optional<ChatUserRef> currentUser() override { return current_; }
    bool sendText(const ChatUserRef& user, const std::string& text) override;
    void syncContacts() override;
    // The chat engine's caches (their class-wide drop); the users handed to
    // this stand-in stay.
    void dropChatModel() override;

private:
    sqlBase* store_;
    std::vector<ChatUserRef> users_;
    std::optional<ChatUserRef> current_;
    mutable std::mutex mutex_;
    std::vector<int32_t> waiting_;
    std::vector<std::pair<ChatUserRef, std::string>> refused_;
};

}  // namespace lumoro
