/*
 * Answers user look-ups from a plain list and keeps waiting message rows behind a mutex, since
 * they are added on one thread and saved on the stage queue.
 */
#include "StandInChat.h"

#include "chat/engine/SharedManager.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "store/sqlBase.h"
#include "uikit/animation/StageQueue.h"

namespace lumoro {

void StandInChat::addUser(ChatUserRef user) { users_.push_back(std::move(user)); }

void StandInChat::addWaitingMessage(int32_t messageRowId) {
    std::lock_guard lock(mutex_);
    waiting_.push_back(messageRowId);
}

size_t StandInChat::waitingCount() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

bool StandInChat::allSendersSaved() { return waitingCount() == 0; }

// The queued work uses this object, which must live until it has run. The callback goes to the
// main queue after the last row is updated.
void StandInChat::appTerminatedNeedSaveSenders(std::function<void()> done) {
    stageQueue()->async([this, done = std::move(done)] {
        std::vector<int32_t> rows;
        {
            // The rows are swapped out under the lock and written without it, so the database work
            // doesn't block addWaitingMessage.
            std::lock_guard lock(mutex_);
            rows.swap(waiting_);
        }
        sqlBase& local = store_ ? *store_ : sqlBase::shareMyDdataBase();
        for (int32_t row : rows) local.updateSendMessageState(row, kFailedState);
        LUM_LOG_INFO("%zu waiting messages saved as failed", rows.size());
        plat::dispatchMain(done);
    });
}

// The first match wins when users share a phone.
std::optional<ChatUserRef> StandInChat::userWithPhone(const std::string& phone) {
    for (const auto& user : users_)
        if (user.phone == phone) return user;
    return std::nullopt;
}

std::optional<ChatUserRef> StandInChat::userWithId(int32_t id) {
    for (const auto& user : users_)
        if (user.id == id) return user;
    return std::nullopt;
}

bool StandInChat::sendText(const ChatUserRef& user, const std::string& text) {
    LUM_LOG_INFO("no text sent to %s: messages come with the chat engine", user.phone.c_str());
    refused_.emplace_back(user, text);
    // False tells the caller to keep its text, as the conversation screen does with its input
    // line.
    return false;
}

void StandInChat::dropChatModel() { DroppableManager::dropAll(); }

void StandInChat::syncContacts() { LUM_LOG_INFO("contacts are imported by the chat engine"); }

}  // namespace lumoro
