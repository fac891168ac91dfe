#pragma once
// The full information of group chats (participants, picture, notification
// settings) by chat id, on the stage queue: loaded from the chat store when
// the dialog lists start, due again 300 s after its last refresh, and the
// count of a chat's participants online. A members checker per asked chat
// recounts on every USER_STATUS of one of its participants and on every
// CHAT_UPDATE_PARTICIPANTS of its chat, and posts CHAT_STATUS {"chat_id",
// "online", "all"} when a count changed (never for its first count).

#include <cstdint>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "chat/engine/SharedManager.h"
#include "schema/Schema.h"

namespace lumoro {

class FullChatMembersChecker;

class FullChatManager : public SharedManager<SVChatFull> {
public:
    static constexpr int32_t kReloadSeconds = 300;

    static FullChatManager& sharedManager();
    FullChatManager();
    ~FullChatManager() override;

    // Reads every stored full chat; on the answer (main queue) merges them,
    // marks the manager loaded, calls the load handler and looks for chats
    // without full information.
    void loadStored();
    bool isLoad() const { return isLoad_; }
    void setIsLoad(bool loaded) { isLoad_ = loaded; }
    void setLoadHandler(std::function<void()> handler) { loadHandler_ = std::move(handler); }

    // Once loaded: asks for a reload of a chat without an entry or refreshed
    // more than 300 s ago. This client sends no request: the ask ends there.
    void loadIfNeed(int32_t chatId);
    // Chats that were due, in order (what a reload would have asked for).
    std::vector<int32_t> requestedReloads() const;

    using SharedManager<SVChatFull>::add;
    void add(const List& chats, KeyOf keyOf) override;

    // Takes a member out of the chat's participant list, in the model and in
    // the store, and lowers the chat's member count; the members checker
    // recounts, and its CHAT_STATUS rebuilds the panels that list the chat.
    // `done` runs on the main queue: false without the chat's full
    // information, true once the user is no member (also when they were none).
    void removeParticipant(int32_t chatId, int32_t userId, std::function<void(bool removed)> done);

    // Waiting: the online participants of the chat, -1 without full information.
    int32_t getOnlineCount(int32_t chatId);
    std::shared_ptr<FullChatMembersChecker> fullChatMembersCheckerByChatId(int32_t chatId) const;

protected:
    void dropped() override;

private:
    void loadFullChatByChatId(int32_t chatId);
    void merge(const std::shared_ptr<SVChatFull>& chat, int64_t key);
    void updateParticipants(int32_t chatId);

    std::atomic<bool> isLoad_{false};
    std::function<void()> loadHandler_;
    std::map<int32_t, std::shared_ptr<FullChatMembersChecker>> membersChecker_;  // stage queue
    std::vector<int32_t> requestedReloads_;                                       // stage queue
    std::shared_ptr<int> observerToken_ = std::make_shared<int>(0);
};

class FullChatMembersChecker : public std::enable_shared_from_this<FullChatMembersChecker> {
public:
    // Observes USER_STATUS and makes the first count (stage queue).
    static std::shared_ptr<FullChatMembersChecker> create(const std::shared_ptr<SVChatFull>& chat);
    ~FullChatMembersChecker();

    // Stage queue from here on.
    void reloadParticipants();
    void calcOnline();
    int32_t onlineCount() const { return onlineCount_; }
    size_t allCount() const { return allCount_; }

private:
    explicit FullChatMembersChecker(const std::shared_ptr<SVChatFull>& chat);
    void changeOnline(int32_t userId);
    void performNotification();

    int32_t chatId_;
    std::shared_ptr<SVChatFull> chatFull_;
    std::vector<int32_t> uids_;
    int32_t onlineCount_ = 0;
    size_t allCount_ = 0;
    bool isFirstCall_ = false;
};

}  // namespace lumoro
