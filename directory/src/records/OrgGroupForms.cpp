/*
 * Creates group and member records, finds members in them, turns them into JSON and back, and
 * tells whether two groups differ. The owner is no separate record: it is the member whose id
 * equals the group's lumUserID, so owner lookups end in getGroupMember(). Lookups return pointers
 * into the group, which hold only while its member list is unchanged. Encoding a whole group also
 * stamps the group's UUID on its members, which is why it needs a group it can modify.
 */
#include "directory/records/OrgGroupForms.h"

#include "../model/JsonFields.h"
#include "foundation/images/BundleImage.h"
#include "platform/core/Log.h"

namespace lumoro::orggroup {

namespace {

using Text = std::optional<std::string>;

// Only unset text is left out; text that is set but empty is still written, as in "name":"".
void putIfSet(plat::Value& json, const char* key, const Text& value) {
    if (value) json[key] = *value;
}

// The group's own keys, in the card service's names.
plat::Value groupKeys(const lumOrgGroup& group) {
    plat::Value json = plat::Value::object();
    putIfSet(json, "uuid", group.UUID);
    putIfSet(json, "orguuid", group.orgUUID);
    putIfSet(json, "parentuuid", group.parentUUID);
    putIfSet(json, "bizcarduuid", group.bizcardUUID);
    putIfSet(json, "userid", group.lumUserID);
    putIfSet(json, "name", group.name);
    putIfSet(json, "type", group.groupType);
    putIfSet(json, "imagefile", group.imagefile);
    return json;
}

// Wraps the keys one level down, giving {"group":{...}}, the form both string encoders return.
std::string groupText(plat::Value inner) {
    const std::string text = plat::writeJson(plat::Value{{"group", std::move(inner)}});
    LUM_LOG_DEBUG("%s", text.c_str());
    return text;
}

// Stricter than comparing the optionals: two unset values do not count as the same.
bool sameSetText(const Text& a, const Text& b) { return a && b && *a == *b; }

}  // namespace

// The texts set to empty are written out by groupKeys(), which would omit them if unset. lumUserID
// stays unset, so getOwnerMember() finds nobody until an owner is assigned.
lumOrgGroup initWithNewUUID(const std::string& uuid) {
    lumOrgGroup group;
    group.UUID = uuid;
    group.orgUUID = group.parentUUID = group.bizcardUUID = group.name = group.groupType = group.imagefile =
        std::string();
    return group;
}

// The member keeps its own copy of the card, so later changes to the caller's card do not reach
// it. A missing user id or card file becomes empty text, while a missing name or picture stays
// unset.
lumGroupMember initWithBizcard(const lumBizcardRecord& card) {
    lumGroupMember member;
    member.lumUserId = card.lumUserId.value_or("");
    member.bizcardUUID = card.bizcardFile.value_or("");
    member.displayName = card.displayName;
    member.headImage = card.headImage;
    member.bizcardRecord = card;
    return member;
}

// Number or name goes into displayName, and no card is attached, so getBizcard() returns null.
// Empty input is only logged; the member is still made.
lumGroupMember initWithPhoneOnlyCaller(const std::string& numberOrName) {
    if (numberOrName.empty()) LUM_LOG_WARN("a group member is made for a caller without number or name");
    lumGroupMember member;
    member.lumUserId = member.bizcardUUID = member.headImage = std::string();
    member.displayName = numberOrName;
    return member;
}

// The returned reference points into groupMembers, so use it before members are added or removed.
lumGroupMember& addGroupMember(lumOrgGroup& group, const lumBizcardRecord& card) {
    lumGroupMember member = initWithBizcard(card);
    member.groupUUID = group.UUID;
    group.groupMembers.push_back(std::move(member));
    return group.groupMembers.back();
}

void removeTempMember(lumOrgGroup& group) {
    std::erase_if(group.groupMembers, [](const lumGroupMember& member) { return member.mIsTemp; });
}

// The pointer leads into the member itself and is valid only as long as that member and its card
// are.
const lumBizcardRecord* getBizcard(const lumGroupMember& member) {
    return member.bizcardRecord ? &*member.bizcardRecord : nullptr;
}

const lumBizcardRecord* getOwnerBizcard(const lumOrgGroup& group) {
    const lumGroupMember* owner = getOwnerMember(group);
    return owner ? getBizcard(*owner) : nullptr;
}

// A name borrowed from the card is stored in the member, hence the non-const parameter; later
// calls and the encoders then see it too. Without a name in either place the result is empty.
std::string getDisplayName(lumGroupMember& member) {
    if ((!member.displayName || member.displayName->empty()) && member.bizcardRecord)
        member.displayName = member.bizcardRecord->displayName;
    return member.displayName.value_or("");
}

void setParam(lumGroupMember& member, const std::string& key, plat::Value value) {
    // Anything other than an object is replaced by an empty one, since keys can be set only on an
    // object.
    if (!member.paramDict.is_object()) member.paramDict = plat::Value::object();
    member.paramDict[key] = std::move(value);
}

// Returns a copy. An absent key gives nullopt, which differs from a key whose stored value is JSON
// null.
std::optional<plat::Value> getParam(const lumGroupMember& member, const std::string& key) {
    if (!member.paramDict.is_object() || !member.paramDict.contains(key)) return std::nullopt;
    return member.paramDict[key];
}

// The first match wins. A member with an unset id never matches, but one with an empty id does
// match empty text: looking up "" finds the first member made by initWithPhoneOnlyCaller().
const lumGroupMember* getGroupMember(const lumOrgGroup& group, const std::string& lumUserId) {
    for (const lumGroupMember& member : group.groupMembers)
        if (member.lumUserId && *member.lumUserId == lumUserId) return &member;
    return nullptr;
}

const lumGroupMember* getOwnerMember(const lumOrgGroup& group) {
    return group.lumUserID ? getGroupMember(group, *group.lumUserID) : nullptr;
}

// Uses the member's own name only; unlike getUserNameByUserId() it does not look at the card.
std::string getOwnerDisplayname(const lumOrgGroup& group) {
    const lumGroupMember* owner = getOwnerMember(group);
    return owner ? owner->displayName.value_or("") : std::string();
}

// nullopt means there is no such member, empty text means a member without a name. A name set on
// the card goes before the member's own.
std::optional<std::string> getUserNameByUserId(const lumOrgGroup& group, const std::string& lumUserId) {
    const lumGroupMember* member = getGroupMember(group, lumUserId);
    if (!member) return std::nullopt;
    if (const lumBizcardRecord* card = getBizcard(*member); card && card->displayName) return *card->displayName;
    return member->displayName.value_or("");
}

plat::ImagePtr getGroupImage() { return imageNamed("icon_group_default_photo"); }

// Tries the member's picture, then the card's, then falls back to the contacts icon. A read that
// gives no picture counts like a missing file name, so the next source gets its turn.
plat::ImagePtr getGroupMemberHeadImage(const lumOrgGroup& group, const std::string& lumUserId,
                                       const PictureReader& read) {
    const lumGroupMember* member = getGroupMember(group, lumUserId);
    plat::ImagePtr picture;
    if (member && member->headImage && !member->headImage->empty() && read)
        picture = read(*member->headImage, kGroupPictureKind);
    const lumBizcardRecord* card = member ? getBizcard(*member) : nullptr;
    if (!picture && card && card->headImage && !card->headImage->empty() && read)
        picture = read(*card->headImage, kGroupPictureKind);
    return picture ? picture : imageNamed("TabIconContacts");
}

// The display name goes out under both "displayname" and "username", and "status" is present even
// when all texts are unset.
plat::Value getGroupMemberDictionary(const lumGroupMember& member) {
    plat::Value json = plat::Value::object();
    putIfSet(json, "groupuuid", member.groupUUID);
    putIfSet(json, "userid", member.lumUserId);
    putIfSet(json, "carduuid", member.bizcardUUID);
    putIfSet(json, "displayname", member.displayName);
    putIfSet(json, "headimage", member.headImage);
    json["status"] = member.status;
    putIfSet(json, "username", member.displayName);
    return json;
}

plat::Value encodeToDictionary(lumOrgGroup& group) {
    plat::Value json = groupKeys(group);
    plat::Value members = plat::Value::array();
    for (lumGroupMember& member : group.groupMembers) {
        // Set before the member is encoded, so "groupuuid" carries this group's UUID even for
        // members that came from elsewhere.
        member.groupUUID = group.UUID;
        members.push_back(getGroupMemberDictionary(member));
    }
    json["members"] = std::move(members);
    return json;
}

plat::Value encodeToDictionaryWithOwnerOnly(lumOrgGroup& group) {
    plat::Value json = groupKeys(group);
    plat::Value members = plat::Value::array();
    // Without an owner among the members the array stays empty, but the "members" key is still
    // written.
    if (const lumGroupMember* owner = getOwnerMember(group)) members.push_back(getGroupMemberDictionary(*owner));
    json["members"] = std::move(members);
    return json;
}

std::string encodeGroupAndMembersToString(lumOrgGroup& group) { return groupText(encodeToDictionary(group)); }
std::string encodeGroupAndOwnerToString(lumOrgGroup& group) {
    return groupText(encodeToDictionaryWithOwnerOnly(group));
}

lumGroupMember decodeGroupMemberFromDictionary(const plat::Value& json) {
    using namespace directoryjson;
    lumGroupMember member;
    member.groupUUID = textOrEmpty(json, "groupuuid");
    member.lumUserId = textOrEmpty(json, "userid");
    member.bizcardUUID = textOrEmpty(json, "carduuid");
    member.displayName = textOrEmpty(json, "displayname");
    member.headImage = textOrEmpty(json, "headimage");
    member.status = integer(json, "status");
    return member;
}

lumGroupMember initWithDictionary(const plat::Value& json) {
    using namespace directoryjson;
    lumGroupMember member = decodeGroupMemberFromDictionary(json);
    // Replaces the plain decoder's name so that "username" can step in. It does so only when
    // text() yields no value for "displayname"; empty text it returns is kept.
    member.displayName = text(json, "displayname").value_or(textOrEmpty(json, "username"));
    // A "bizcard" that is not an object is ignored and leaves the member without a card.
    if (json.is_object() && json.contains("bizcard") && json["bizcard"].is_object())
        member.bizcardRecord = lumBizcardRecord::initWithBizcardJsonDictionary(json["bizcard"]);
    return member;
}

lumOrgGroup decodeGroupAndMembersFromDictionary(const plat::Value& json) {
    using namespace directoryjson;
    lumOrgGroup group;
    group.UUID = textOrEmpty(json, "uuid");
    group.orgUUID = textOrEmpty(json, "orguuid");
    group.parentUUID = textOrEmpty(json, "parentuuid");
    group.bizcardUUID = textOrEmpty(json, "bizcarduuid");
    group.lumUserID = textOrEmpty(json, "userid");
    group.name = textOrEmpty(json, "name");
    group.groupType = textOrEmpty(json, "type");
    group.imagefile = textOrEmpty(json, "imagefile");
    if (const plat::Value* members = listMember(json, "members"))
        for (const plat::Value& member : *members) group.groupMembers.push_back(decodeGroupMemberFromDictionary(member));
    return group;
}

// The groups' own UUIDs are not compared, nor are the members' names, pictures or status. Because
// of sameSetText(), a compared field that is unset makes the groups differ, even if it is unset in
// both.
bool isDifferentFromGroup(const lumOrgGroup& group, const lumOrgGroup& other) {
    const std::pair<const Text*, const Text*> fields[] = {
        {&group.lumUserID, &other.lumUserID},     {&group.orgUUID, &other.orgUUID},
        {&group.parentUUID, &other.parentUUID},   {&group.bizcardUUID, &other.bizcardUUID},
        {&group.name, &other.name},               {&group.groupType, &other.groupType},
        {&group.imagefile, &other.imagefile},
    };
    for (const auto& [mine, theirs] : fields)
        if (!sameSetText(*mine, *theirs)) return true;
    if (group.groupMembers.size() != other.groupMembers.size()) return true;
    // Order does not matter: members A, B against B, A count as the same. Partners need equal user
    // id and card UUID, and here two unset ids do match, as the optionals are compared directly.
    for (const lumGroupMember& member : group.groupMembers) {
        bool partnered = false;
        for (const lumGroupMember& candidate : other.groupMembers)
            partnered = partnered ||
                        (candidate.lumUserId == member.lumUserId && candidate.bizcardUUID == member.bizcardUUID);
        if (!partnered) return true;
    }
    return false;
}

void saveChange(lumOrgGroup& group, const lumOrgGroup& other) {
    group.name = other.name;
    group.lumUserID = other.lumUserID;
    group.orgUUID = other.orgUUID;
    group.bizcardUUID = other.bizcardUUID;
    group.groupType = other.groupType;
    group.imagefile = other.imagefile;
    if (!group.groupMembers.empty()) group.groupMembers = other.groupMembers;
}

}  // namespace lumoro::orggroup
