#pragma once
// The ring-group windows' work on member entries: the entry of a record's
// member value (through the directory lookup, a stand-in for a value it
// does not know), the picker's entry of a user, merging picked entries,
// removing one, and the member list text the service is sent.

#include <string>
#include <vector>

#include "callcenter/CallCenterContext.h"
#include "callcenter/ringGroupModel.h"

namespace lumoro {

class lumDirectoryUser;

namespace callcenter {

// The entry of one value. A value the directory lacks is named by itself
// (as a stand-in user "<value> ") and is its own extension.
RingGroupMember memberOfValue(const std::string& value, const CallCenterContext& context);
// The picker's entry: the name, the extension as text (empty without one), the user id.
RingGroupMember memberOfUser(const lumDirectoryUser& user);
// Appends, in order, each picked entry whose "detail" the list does not hold yet.
void mergeMembers(std::vector<RingGroupMember>& list, const std::vector<RingGroupMember>& picked);
// Removes the first entry whose "detail" is `detail`; false when there is none.
bool removeFirstMember(std::vector<RingGroupMember>& list, const std::string& detail);
// The entries' extensions joined by ",": "detail", else the extension of
// the directory user of "userid"; an entry with neither adds nothing.
std::string memberListText(const std::vector<RingGroupMember>& list, const CallCenterContext& context);

}  // namespace callcenter
}  // namespace lumoro
