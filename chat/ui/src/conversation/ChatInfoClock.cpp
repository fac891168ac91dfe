/*
 * Supplies the info panel's default clock, one shared instance made at first use, whose tasks run
 * on the main queue after the given delay.
 */
#include "chat/ui/conversation/ChatInfoLinks.h"

#include "platform/core/MainQueue.h"

namespace lumoro {

namespace {
class MainQueueInfoClock : public ChatInfoClock {
public:
    void after(double seconds, std::function<void()> task) override { plat::dispatchMainAfter(seconds, std::move(task)); }
};
}  // namespace

std::shared_ptr<ChatInfoClock> ChatInfoClock::mainQueue() {
    static auto clock = std::make_shared<MainQueueInfoClock>();
    return clock;
}

}  // namespace lumoro
