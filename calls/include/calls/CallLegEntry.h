#pragma once
// One call leg shown on a call screen: its engine call id and remote number
// as texts, and two switches kept as "0" / "1" texts ("isShareView": that
// leg's desktop share is shown here; "isMute": the leg is muted from the
// participants panel). Screens that add a party to a running video call
// post it as the user info of ADDMUTILVIDEOCALL, one plat::Value text per key.

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/NotificationEvent.h"
#include "platform/core/Value.h"

namespace lumoro {

struct CallLegEntry {
    static constexpr const char* kCallId = "callid";
    static constexpr const char* kCallPhone = "callphone";
    static constexpr const char* kIsShareView = "isShareView";
    static constexpr const char* kIsMute = "isMute";

    std::string callid;
    std::string callphone;
    std::string isShareView = "0";
    std::string isMute = "0";

    // A new leg for a call id and number, both switches "0".
    static CallLegEntry forCall(int32_t callId, const std::string& number);
    // The call id read from its text; -1 when it is not a whole number.
    int32_t callId() const;

    plat::Value toValue() const;
    UserInfoPtr toUserInfo() const;
    // None unless "callid" and "callphone" are texts (or whole numbers);
    // missing switches read as "0".
    static std::optional<CallLegEntry> fromValue(const plat::Value& value);
    static std::optional<CallLegEntry> fromUserInfo(const UserInfoPtr& info);

    bool operator==(const CallLegEntry&) const = default;
};

}  // namespace lumoro
