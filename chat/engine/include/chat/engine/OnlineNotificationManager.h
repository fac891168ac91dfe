#pragma once
// Watches users and, while any is watched, re-announces the status of each
// once a minute with USER_STATUS {"user_id"} (on the stage queue's timer).

#include <memory>
#include <vector>

#include "foundation/SVTimer.h"
#include "schema/Schema.h"

namespace lumoro {

class OnlineNotificationManager {
public:
    static constexpr double kTickSeconds = 60;

    static OnlineNotificationManager& instance();
    OnlineNotificationManager() = default;
    ~OnlineNotificationManager();

    // Queued to the stage queue: each user at most once (a null one is
    // ignored); the timer runs while the list is not empty.
    void addUser(const std::shared_ptr<SVUser>& user);
    void removeUser(const std::shared_ptr<SVUser>& user);
    // Stage queue: one tick's announcements.
    void notify();
    // Waiting: whether the timer runs.
    bool isTicking() const;

private:
    void checkAndStart();

    std::vector<std::shared_ptr<SVUser>> users_;  // stage queue
    std::shared_ptr<SVTimer> timer_;               // stage queue
};

}  // namespace lumoro
