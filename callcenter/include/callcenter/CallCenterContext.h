#pragma once
// What the call-center windows use of the rest of the program: the REST
// client, the signed-in account's call id, the company directory's users,
// the own transfer phone, presence holds, and how windows are shown.

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

    std::string accountId() const { return callId ? callId() : ""; }
    std::vector<std::shared_ptr<lumDirectoryUser>> users() const {
        return directoryUsers ? directoryUsers() : std::vector<std::shared_ptr<lumDirectoryUser>>{};
    }
    CallCenterPresenter& windows() const;
};

}  // namespace lumoro
