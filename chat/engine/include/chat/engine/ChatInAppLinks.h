#pragma once
// The in-app links that message texts attach to user names, and the kit's
// link handler that follows them: the engine installs it when it starts.

#include <cstdint>
#include <string>

#include "uikit/text/OVInAppLinks.h"

namespace lumoro {

class ChatInAppLinks : public OVInAppLinks {
public:
    // "USER_PROFILE:<id>"
    static std::string userProfile(int32_t userId);
    // A user-profile link opens that user's information page; any other
    // text is ignored.
    void parseUrlAndDo(const std::string& link) override;
};

}  // namespace lumoro
