/*
 * Converts raw values and directory users into ring group members, edits lists of them and writes
 * a list as the text that is sent on saving. The detail of a member is its key: merging and
 * removing both compare by it.
 */
#include "callcenter/RingGroupMembers.h"

#include <algorithm>

#include "directory/model/lumDirectoryUser.h"

namespace lumoro::callcenter {

namespace {

// A value no user is found for serves as id, first name and extension at once, so the member made
// from it still carries the value.
std::shared_ptr<lumDirectoryUser> standInUser(const std::string& value) {
    auto user = std::make_shared<lumDirectoryUser>();
    user->lumUserId_ = value;
    user->firstname = value;
    user->lumorophone = value;
    user->ext = value;
    user->lastname = "";
    user->displayname = "";
    return user;
}

}  // namespace

RingGroupMember memberOfValue(const std::string& value, const CallCenterContext& context) {
    auto user = context.findUser(value);
    if (!user) user = standInUser(value);
    const std::string ext = user->ext.value_or("");
    // A user without an extension is listed by the value itself.
    return {user->getName(), ext.empty() ? value : ext, user->lumUserId()};
}

RingGroupMember memberOfUser(const lumDirectoryUser& user) {
    return {user.getName(), user.ext.value_or(""), user.lumUserId()};
}

// The list grows while it is searched, so repeats within the picked entries are dropped too: 101
// merged with 101, 102, 102 gives 101, 102. Existing entries keep their place and new ones go to
// the end.
void mergeMembers(std::vector<RingGroupMember>& list, const std::vector<RingGroupMember>& picked) {
    for (const auto& entry : picked) {
        const bool held = std::any_of(list.begin(), list.end(),
                                      [&](const RingGroupMember& member) { return member.detail == entry.detail; });
        if (!held) list.push_back(entry);
    }
}

bool removeFirstMember(std::vector<RingGroupMember>& list, const std::string& detail) {
    auto found = std::find_if(list.begin(), list.end(), [&](const RingGroupMember& member) { return member.detail == detail; });
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

// A member with an empty detail is looked up by user id for an extension, and is left out if that
// gives nothing. Details "101", "" with extension 102 found, and "" with none found give
// "101,102", with no stray comma.
std::string memberListText(const std::vector<RingGroupMember>& list, const CallCenterContext& context) {
    std::string text;
    for (const auto& member : list) {
        std::string part = member.detail;
        if (part.empty() && !member.userid.empty())
            if (auto user = context.findUser(member.userid)) part = user->ext.value_or("");
        if (part.empty()) continue;
        if (!text.empty()) text += ",";
        text += part;
    }
    return text;
}

}  // namespace lumoro::callcenter
