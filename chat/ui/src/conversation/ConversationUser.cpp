#include "chat/ui/conversation/ConversationUser.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace lumoro {

namespace {
struct Attached {
    std::weak_ptr<TL_conversation> conversation;
    std::shared_ptr<const DirectoryUserRecord> user;
};
std::mutex gMutex;
// By the record's address; an entry whose record is gone is dropped when the
// map has grown to twice its size after the last sweep.
std::unordered_map<const TL_conversation*, Attached> gAttached;
size_t gSweepAt = 64;

void sweepExpired() {
    if (gAttached.size() < gSweepAt) return;
    std::erase_if(gAttached, [](const auto& entry) { return entry.second.conversation.expired(); });
    gSweepAt = std::max<size_t>(64, gAttached.size() * 2);
}
}  // namespace

void attachLumUser(const std::shared_ptr<TL_conversation>& conversation,
                   std::shared_ptr<const DirectoryUserRecord> user) {
    if (!conversation) return;
    std::lock_guard lock(gMutex);
    if (!user) {
        gAttached.erase(conversation.get());
        return;
    }
    sweepExpired();
    gAttached[conversation.get()] = {conversation, std::move(user)};
}

std::shared_ptr<const DirectoryUserRecord> lumUserOf(const TL_conversation& conversation) {
    std::lock_guard lock(gMutex);
    const auto found = gAttached.find(&conversation);
    if (found == gAttached.end()) return nullptr;
    // A record made at the address of one that is gone is not that one.
    auto alive = found->second.conversation.lock();
    return alive.get() == &conversation ? found->second.user : nullptr;
}

}  // namespace lumoro
