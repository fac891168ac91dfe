/*
 * Turns a conference dictionary from the service into a row; a value that is no object gives an
 * untouched row, and a missing or unconvertible field becomes empty text.
 */
#include "store/ConferenceRow.h"

#include "store/SqlValue.h"

namespace lumoro {

ConferenceRow ConferenceRow::fromServiceDictionary(const plat::Value& conference) {
    ConferenceRow row;
    if (!conference.is_object()) return row;
    auto text = [&](const char* key) {
        if (!conference.contains(key)) return std::string();
        return textFromValue(conference.at(key)).value_or("");
    };
    row.confName = text("conf_name");
    row.groupUuid = text("group_uuid");
    row.password = text("password");
    row.lumUserID = text("lumoro_id");
    return row;
}

}  // namespace lumoro
