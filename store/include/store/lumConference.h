#pragma once
// The least of a conference record: what the store's group-chat and
// conference-group rows hold.

#include <cstdint>
#include <string>

#include "platform/core/Value.h"

namespace lumoro {

struct lumConference {
    std::string confName;
    std::string groupUuid;
    std::string password;   // the group's access password as the service issued it
    std::string lumUserID;  // the owner's user id
    int32_t createTime = 0;

    // Fills the record from a conference dictionary as the service sends it;
    // a missing dictionary or missing keys give empty fields.
    static lumConference decodeConfAndMembersFromDictionary(const plat::Value& conference);
};

}  // namespace lumoro
