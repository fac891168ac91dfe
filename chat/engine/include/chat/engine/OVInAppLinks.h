#pragma once
// The in-app links that message texts attach to user names.

#include <cstdint>
#include <string>

namespace lumoro {

class OVInAppLinks {
public:
    // "USER_PROFILE:<id>"
    static std::string userProfile(int32_t userId);
    // A user-profile link opens that user's information page; any other
    // text is ignored.
    static void parseUrlAndDo(const std::string& link);
};

}  // namespace lumoro
