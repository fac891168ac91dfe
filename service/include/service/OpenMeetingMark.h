#pragma once
// The meeting this user started stays marked open in the user defaults
// ("StartMeetingKey" "1", its key under "meetingkeynumber") until it is
// stopped from this program. A meeting that ended elsewhere (the service
// restarted, another client stopped it, this one was killed) leaves the mark
// behind, and every call placed or received would then ask to close a
// meeting that no longer runs. After a sign-in the mark is checked with the
// service and dropped when the meeting is not running.

#include <functional>

namespace plat {
class UserDefaults;
}

namespace lumoro {

class lumRestfulAPI;

namespace open_meeting_mark {

// Asks the service about the marked meeting, when one is marked, and drops
// the mark unless the reply says the meeting runs. A transport error keeps
// it (nothing is known). `done` (optional) runs after the answer was used.
void checkWithService(lumRestfulAPI& api, plat::UserDefaults& defaults, std::function<void()> done = {});

}  // namespace open_meeting_mark

}  // namespace lumoro
