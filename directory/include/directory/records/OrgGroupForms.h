#pragma once
// What the organisation's card groups (the store's `lumOrgGroup` rows with
// their `lumGroupMember` rows) do beyond being stored: their JSON forms and
// the group text {"group": ...} the card service takes, member look-ups,
// the difference test between two copies and taking over another copy.
// Main thread only, like the store.

#include <optional>
#include <string>

#include <functional>

#include "platform/core/Value.h"
#include "platform/ui/Image.h"
#include "store/lumOrgGroup.h"

namespace lumoro::orggroup {

// A group never stored: the UUID, empty texts, no owner, no members.
lumOrgGroup initWithNewUUID(const std::string& uuid);

// A member made from a card: its account id and card file name (empty
// texts when the card has none), its display name and picture name.
lumGroupMember initWithBizcard(const lumBizcardRecord& card);
// A member known only by a number or a name (an empty one is logged).
lumGroupMember initWithPhoneOnlyCaller(const std::string& numberOrName);
// Appends a member made from the card, with the group's UUID, and gives it back.
lumGroupMember& addGroupMember(lumOrgGroup& group, const lumBizcardRecord& card);
// Drops every member that was there for the time being.
void removeTempMember(lumOrgGroup& group);

// The member's card, none without one; the owner member's card.
const lumBizcardRecord* getBizcard(const lumGroupMember& member);
const lumBizcardRecord* getOwnerBizcard(const lumOrgGroup& group);
// The display name; an empty one is first filled from the member's card.
std::string getDisplayName(lumGroupMember& member);
// Free named values of a member; none while nothing was set under the key.
void setParam(lumGroupMember& member, const std::string& key, plat::Value value);
std::optional<plat::Value> getParam(const lumGroupMember& member, const std::string& key);

// The first member of that account id (exact text), the owner member.
const lumGroupMember* getGroupMember(const lumOrgGroup& group, const std::string& lumUserId);
const lumGroupMember* getOwnerMember(const lumOrgGroup& group);
// The owner member's display name, empty without one.
std::string getOwnerDisplayname(const lumOrgGroup& group);
// That member's card's display name when it has a card, else its display
// name; none when no member has the id.
std::optional<std::string> getUserNameByUserId(const lumOrgGroup& group, const std::string& lumUserId);

// The picture of any group: "icon_group_default_photo".
plat::ImagePtr getGroupImage();
// Reads a picture file of a local folder kind (the card helper's reader).
using PictureReader = std::function<plat::ImagePtr(const std::string& file, int kind)>;
inline constexpr int kGroupPictureKind = 7;
// The member's picture from the group folder, else its card's head picture
// from there, else "TabIconContacts" (also for an account id that is no member).
plat::ImagePtr getGroupMemberHeadImage(const lumOrgGroup& group, const std::string& lumUserId,
                                       const PictureReader& read);

// The member's keys that are set, "status" always, "username" beside a
// display name.
plat::Value getGroupMemberDictionary(const lumGroupMember& member);
// The group's set keys and "members" (always a list); each member takes
// the group's UUID first.
plat::Value encodeToDictionary(lumOrgGroup& group);
// The same with only the owner member ("members" empty without one).
plat::Value encodeToDictionaryWithOwnerOnly(lumOrgGroup& group);
// {"group": ...} as compact JSON.
std::string encodeGroupAndMembersToString(lumOrgGroup& group);
std::string encodeGroupAndOwnerToString(lumOrgGroup& group);

// The group reader over the inner group object: absent texts read empty,
// each member by `decodeGroupMemberFromDictionary`. Never fails.
lumOrgGroup decodeGroupAndMembersFromDictionary(const plat::Value& group);
// The group reader's member: texts and "status"; no "username".
lumGroupMember decodeGroupMemberFromDictionary(const plat::Value& member);
// The other member reader: "displayname", else "username", else empty;
// the card from "bizcard" when that is a card object.
lumGroupMember initWithDictionary(const plat::Value& member);

// Whether `other` differs: the owner, organisation, parent, card, name,
// type and picture texts (absent on either side differs), the member
// count, and each member of `group` having a partner of the same account
// and card id in `other`.
bool isDifferentFromGroup(const lumOrgGroup& group, const lumOrgGroup& other);
// Takes over name, owner, organisation, card, type and picture, and the
// other copy's members when this one has any.
void saveChange(lumOrgGroup& group, const lumOrgGroup& other);

}  // namespace lumoro::orggroup
