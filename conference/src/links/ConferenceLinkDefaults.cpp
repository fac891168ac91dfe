/*
 * Supplies what the conference code falls back on: a user record made from a bare id, a display
 * name put together from its parts, and a clock that runs delayed tasks on the main queue.
 */
#include "conference/links/ConferenceLinks.h"
#include "platform/core/MainQueue.h"

namespace lumoro {
namespace {

class MainQueueClock : public ConferenceClock {
public:
    void after(double seconds, std::function<void()> task) override { plat::dispatchMainAfter(seconds, std::move(task)); }
};

constexpr size_t kLongestExtension = 4;

bool isServiceId(const std::string& id) { return id.rfind("788", 0) == 0 || id.rfind("799", 0) == 0; }

}  // namespace

// Empty parts leave no stray spaces: "Ann", "Lee" and "al" give "Ann Lee (al)", and "al" alone
// gives "(al)".
std::string ConferenceDirectoryUser::getName() const {
    std::string name = firstName;
    if (!lastName.empty()) name += (name.empty() ? "" : " ") + lastName;
    if (!displayName.empty()) name += (name.empty() ? "(" : " (") + displayName + ")";
    return name;
}

std::optional<ConferenceDirectoryUser> conferenceUserInfo(ConferenceDirectory* directory, const std::string& id) {
    if (directory)
        if (auto known = directory->userWithId(id)) return known;
    // Without a directory entry, "8001" still yields a user because it has four characters;
    // "80012" has neither the length nor a service prefix and yields none.
    if (id.empty() || !(isServiceId(id) || id.size() <= kLongestExtension)) return std::nullopt;
    ConferenceDirectoryUser user;
    user.lumUserId = id;
    user.firstName = id;
    user.phone = id;
    return user;
}

std::shared_ptr<ConferenceClock> ConferenceClock::mainQueue() {
    static const auto clock = std::make_shared<MainQueueClock>();
    return clock;
}

ConferenceClock& ConferenceLinks::delays() const { return clock ? *clock : *ConferenceClock::mainQueue(); }

}  // namespace lumoro
