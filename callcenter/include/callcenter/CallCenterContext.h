#pragma once
// What the call-center windows use of the rest of the program: the REST
// client, the signed-in account's call id, the company directory's users,
// the own transfer phone, presence holds, and how windows are shown.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "callcenter/RepeatingTimer.h"

namespace lumoro {

class lumRestfulAPI;
class lumDirectoryUser;
class PresenceHold;
class CallCenterPresenter;

struct CallCenterContext {
    lumRestfulAPI* api = nullptr;
    std::function<std::string()> callId;
    // The users of the session's company directory, in directory order.
    std::function<std::vector<std::shared_ptr<lumDirectoryUser>>()> directoryUsers;
    // The signed-in user's "acfp_phone"; empty when none is set.
    std::function<std::string()> transferPhone;
    // One hold of an account's presence (telephony's holders); none: no presence.
    std::function<std::shared_ptr<PresenceHold>(const std::string& accountId)> holdPresence;
    // Sheets and modal windows; none: the windows of `CallCenterPresenter::standard()`.
    CallCenterPresenter* presenter = nullptr;
    // The directory user of an account id or an extension (the card helper's
    // `getUserInfo`); none: the first of `directoryUsers` with that id or extension.
    std::function<std::shared_ptr<lumDirectoryUser>(const std::string& idOrExtension)> userInfo;
    // The ticks of the windows that refresh themselves; none: `mainQueueTimer`.
    RepeatingTimerFactory repeatingTimer;

    std::string accountId() const { return callId ? callId() : ""; }
    std::vector<std::shared_ptr<lumDirectoryUser>> users() const {
        return directoryUsers ? directoryUsers() : std::vector<std::shared_ptr<lumDirectoryUser>>{};
    }
    CallCenterPresenter& windows() const;
    std::shared_ptr<lumDirectoryUser> findUser(const std::string& idOrExtension) const;
    std::unique_ptr<RepeatingTimer> repeatEvery(double seconds, std::function<void()> tick) const;
};

}  // namespace lumoro
