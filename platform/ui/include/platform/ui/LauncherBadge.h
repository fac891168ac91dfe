#pragma once
// The count on the application's launcher icon: the LauncherEntry "Update"
// signal on the session bus, which docks and task bars that show counts
// listen for. Where there is no bus or no toolkit application the count is
// kept and not shown.
//
// `setCount` may be called on any thread; the signal leaves on the main
// thread and the call returns at once. A count of 0 hides the badge.

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

class LauncherBadge {
public:
    // The desktop entry the count belongs to.
    static constexpr const char* kApplicationUri = "application://lumoro-phone.desktop";
    static constexpr const char* kObjectPath = "/com/lumoro/phone/LauncherEntry";

    virtual ~LauncherBadge() = default;
    virtual void setCount(int64_t count) = 0;
    // The last count asked for.
    virtual int64_t count() const = 0;

    // The one instance of the process (the session bus once the main thread
    // asked for it with a toolkit application running, else a silent one).
    static std::shared_ptr<LauncherBadge> standard();
    // A fresh connection to the session bus named by the environment now
    // (tests start their own bus); a silent badge when it does not answer.
    static std::shared_ptr<LauncherBadge> connectToSessionBus();
};

}  // namespace plat
