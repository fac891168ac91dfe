#pragma once
// One row of the group-chat or the conference table (`GroupChatTab`,
// `ConferenceInfoTab`, same columns): what the store keeps of a group. The
// full conference record is the conference folder's; it converts to and
// from this form.

#include <cstdint>
#include <string>

#include "platform/core/Value.h"

namespace lumoro {

struct ConferenceRow {
    std::string confName;
    std::string groupUuid;
    std::string password;   // the group's access password; kept in the secret store, not in the row
    std::string lumUserID;  // the owner's user id
    int32_t createTime = 0;

    // Fills the row from a conference dictionary as the service sends it;
    // a missing dictionary or missing keys give empty fields.
    static ConferenceRow fromServiceDictionary(const plat::Value& conference);
};

}  // namespace lumoro
