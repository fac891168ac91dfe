#pragma once
// The call-center windows' directory on the card helper: the users of the
// session's company directory (none while it is not loaded), the signed-in
// user's transfer phone ("acfp_phone"; empty while the own record is not
// loaded, is no directory user or has none) and the directory user of an id
// or an extension.

#include <memory>
#include <string>
#include <vector>

#include "callcenter/CallCenterContext.h"

namespace lumoro {

class businessCardUtils;
class lumCompanyDirectory;
class lumDirectoryUser;
class DirectoryUserRecord;

class CallCenterDirectoryLinks {
public:
    // Sets `directoryUsers`, `transferPhone` and `userInfo` of the context.
    static void addTo(CallCenterContext& context, businessCardUtils& cards);

    static std::vector<std::shared_ptr<lumDirectoryUser>> usersOf(const std::shared_ptr<lumCompanyDirectory>& directory);
    static std::string transferPhoneOf(const std::shared_ptr<const DirectoryUserRecord>& own);
};

}  // namespace lumoro
