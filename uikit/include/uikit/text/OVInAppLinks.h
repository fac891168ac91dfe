#pragma once
// Where a link clicked in a label goes when no delegate takes it: the chat
// engine installs the handler that opens a user's profile for
// "USER_PROFILE:<id>" and ignores every other link. Until one is installed
// such links are ignored.

#include <memory>
#include <string>

namespace lumoro {

class OVInAppLinks {
public:
    virtual ~OVInAppLinks() = default;
    virtual void parseUrlAndDo(const std::string& link) = 0;

    static void install(std::shared_ptr<OVInAppLinks> handler);
    static const std::shared_ptr<OVInAppLinks>& installed();
};

}  // namespace lumoro
