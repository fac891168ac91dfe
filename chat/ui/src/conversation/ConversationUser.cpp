#include "chat/ui/conversation/ConversationUser.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace lumoro {

namespace {
struct Attached {
    std::weak_ptr<TL_conversation> conversation;
    std::shared_ptr<const DirectoryUserRecord> user;
};
std::mutex gMutex;
std::vector<Attached> gAttached;
}  // namespace

void attachLumUser(const std::shared_ptr<TL_conversation>& conversation,
                   std::shared_ptr<const DirectoryUserRecord> user) {
    if (!conversation) return;
    std::lock_guard lock(gMutex);
    std::erase_if(gAttached, [&](const Attached& held) {
        auto alive = held.conversation.lock();
        return !alive || alive == conversation;
    });
    if (user) gAttached.push_back({conversation, std::move(user)});
}

std::shared_ptr<const DirectoryUserRecord> lumUserOf(const TL_conversation& conversation) {
    std::lock_guard lock(gMutex);
    for (const auto& held : gAttached)
        if (auto alive = held.conversation.lock(); alive.get() == &conversation) return held.user;
    return nullptr;
}

}  // namespace lumoro
