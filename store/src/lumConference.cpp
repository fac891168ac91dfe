/*
 * Builds a conference record from a JSON dictionary by copying four text members. A value that is
 * no object gives a default record, and a member that is missing or has no text becomes empty.
 */
#include "store/lumConference.h"

#include "store/SqlValue.h"

namespace lumoro {

lumConference lumConference::decodeConfAndMembersFromDictionary(const plat::Value& conference) {
    lumConference record;
    if (!conference.is_object()) return record;
    auto text = [&](const char* key) {
        if (!conference.contains(key)) return std::string();
        return textFromValue(conference.at(key)).value_or("");
    };
    record.confName = text("conf_name");
    record.groupUuid = text("group_uuid");
    record.password = text("password");
    record.lumUserID = text("lumoro_id");
    return record;
}

}  // namespace lumoro
