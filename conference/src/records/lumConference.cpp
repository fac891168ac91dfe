/*
 * Holds a conference and its member list, converts both between database rows and JSON, and saves
 * them through the REST service. Saving runs in two stages: the conference record is added or
 * updated first, and only a successful reply starts the post of the member list. The outcome
 * arrives through the completion, while the boolean result of the save calls is true once a
 * request has been handed over. Texts are optionals, and absent differs from empty: the encoder
 * skips absent texts but writes empty ones. The members are shared pointers, so a change made to
 * one here shows wherever it is held.
 */
#include "conference/lumConference.h"

#include "ConferenceJson.h"
#include "conference/ConferenceContext.h"
#include "foundation/DataEncoding.h"
#include "foundation/StringUtils.h"
#include "platform/core/Log.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {

using conference_json::integerOf;
using conference_json::putWhenPresent;
using conference_json::replyMessage;
using conference_json::responseStatusOk;
using conference_json::statusOk;
using conference_json::textOf;

// Zero and negative ids are left out of the object, so an unset id does not reach the receiver as
// 0.
void putWhenPositive(plat::Value& object, const char* key, int32_t value) {
    if (value > 0) object[key] = value;
}

std::string ownNumber() { return ConferenceContext::current().store->getCallId().value_or(""); }

// Lets callers pass an empty completion when they don't need the outcome.
void finish(const lumConference::Completion& completion, bool success) {
    if (completion) completion(success);
}

}  // namespace

lumConferencePtr lumConference::init() {
    auto conference = std::make_shared<lumConference>();
    // Every text becomes present but empty, so a conference made this way encodes all its text
    // keys, unlike one made by initWithRow.
    conference->forEachText([](Text& text) { text = std::string(); });
    return conference;
}

lumConferencePtr lumConference::initWithNewUUID(const std::string& groupUuid) {
    auto conference = init();
    conference->groupUuid = groupUuid;
    return conference;
}

// Starts from a bare object rather than init(), so texts the row does not carry, such as
// hostAccess, are not set here; save() fills them in before it uses them. Clearing isNew sends the
// next save() down the update path.
lumConferencePtr lumConference::initWithRow(const ConferenceRow& row) {
    auto conference = std::make_shared<lumConference>();
    conference->confName = row.confName;
    conference->groupUuid = row.groupUuid;
    conference->password = row.password;
    conference->lumUserID = row.lumUserID;
    conference->createTime = row.createTime;
    conference->isNew = false;
    return conference;
}

// Absent texts become empty in the row, so the difference between the two is lost on a round trip
// through initWithRow.
ConferenceRow lumConference::toRow() const {
    ConferenceRow row;
    row.confName = confName.value_or("");
    row.groupUuid = groupUuid.value_or("");
    row.password = password.value_or("");
    row.lumUserID = lumUserID.value_or("");
    row.createTime = createTime;
    return row;
}

// Missing keys read as 0 or the empty text, and a bad member list does not fail the decoding: the
// conference comes back with the members that could be read. confMembers stays unset unless at
// least one list entry is an object, so callers must test it before use.
lumConferencePtr lumConference::decodeConfAndMembersFromDictionary(const plat::Value& object) {
    auto conference = init();
    lumConference& c = *conference;
    c.ID = integerOf(object, "id");
    c.user_id = integerOf(object, "user_id");
    c.org_id = integerOf(object, "org_id");
    c.conf_id = integerOf(object, "conf_id");
    c.lumUserID = textOf(object, "lumoro_id");
    c.confName = textOf(object, "conf_name");
    c.serverConfName = textOf(object, "server_conf_name");
    c.hostAccess = textOf(object, "host_access");
    c.guestAccess = textOf(object, "guest_access");
    c.dialInNumber = textOf(object, "dialin_number");
    c.groupUuid = textOf(object, "group_uuid");
    c.confType = textOf(object, "type");
    c.password = textOf(object, "password");
    c.recurring = integerOf(object, "recurring");
    c.recurringType = textOf(object, "recurringtype");
    c.recurringDate = textOf(object, "recurring_date");
    // Only a value that reads as exactly 1 turns video on: 1, true and "1" do, 2 does not.
    c.hasVideo = integerOf(object, "has_video") == 1;
    if (!object.is_object() || !object.contains("members")) return conference;
    const plat::Value& members = object.at("members");
    if (!members.is_array()) {
        // A null list is accepted silently as no members; only another type is worth a warning.
        if (!members.is_null()) LUM_LOG_WARN("conference \"members\" is not a list; no members read");
        return conference;
    }
    for (const plat::Value& member : members) {
        if (!member.is_object()) {
            LUM_LOG_WARN("a conference member that is not an object is skipped");
            continue;
        }
        if (!c.confMembers) c.confMembers.emplace();
        c.confMembers->push_back(lumConferenceMember::decodeConfMemberFromDictionary(member));
    }
    return conference;
}

// The one list of the conference's text fields. init() and checkVariableForNull() both rely on it,
// and save() dereferences most of these fields without a test, so a new text field that save()
// sends must be added here too.
void lumConference::forEachText(const std::function<void(Text&)>& visit) {
    for (Text* text : {&lumUserID, &confName, &serverConfName, &hostAccess, &guestAccess, &dialInNumber, &groupUuid,
                       &confType, &password, &recurringType, &recurringDate})
        visit(*text);
}

// Fills only the absent texts and keeps those already set, where init() blanks them all.
void lumConference::checkVariableForNull() {
    forEachText([](Text& text) {
        if (!text) text = std::string();
    });
}

plat::Value lumConference::encodeToDictionary() const {
    plat::Value object = plat::Value::object();
    putWhenPositive(object, "id", ID);
    putWhenPositive(object, "user_id", user_id);
    putWhenPositive(object, "org_id", org_id);
    putWhenPositive(object, "conf_id", conf_id);
    putWhenPresent(object, "conf_name", confName);
    putWhenPresent(object, "server_conf_name", serverConfName);
    putWhenPresent(object, "host_access", hostAccess);
    putWhenPresent(object, "guest_access", guestAccess);
    putWhenPresent(object, "dialin_number", dialInNumber);
    putWhenPresent(object, "group_uuid", groupUuid);
    putWhenPresent(object, "type", confType);
    putWhenPresent(object, "password", password);
    if (recurring != 0) object["recurring"] = recurring;
    putWhenPresent(object, "recurringtype", recurringType);
    putWhenPresent(object, "recurring_date", recurringDate);
    putWhenPresent(object, "lumoro_id", lumUserID);
    return object;
}

// "members" is written even when no owner is found, as an empty list. The owner's groupUUID goes
// out as it stands, because this const path does not stamp the conference's own onto it.
plat::Value lumConference::encodeToDictionaryWithOwnerOnly() const {
    plat::Value object = encodeToDictionary();
    object["members"] = plat::Value::array();
    if (auto owner = getOwnerMember()) object["members"].push_back(owner->getConfMemberDictionary());
    return object;
}

plat::Value lumConference::encodeToDictionaryWithAllMembers() {
    plat::Value object = encodeToDictionary();
    object["members"] = plat::Value::array();
    if (confMembers) {
        for (const auto& member : *confMembers) {
            // Stamps the conference's group onto the shared member before encoding it, which is
            // why this method is not const.
            member->groupUUID = groupUuid;
            object["members"].push_back(member->getConfMemberDictionary());
        }
    }
    return object;
}

namespace {

// Wraps the conference under a "conference" key and turns an exception from building or writing
// the JSON into a logged nullopt, so the public encoders report failure by an empty result.
std::optional<std::string> conferenceText(plat::Value conference) {
    try {
        return plat::writeJson(plat::Value{{"conference", std::move(conference)}});
    } catch (const std::exception& error) {
        LUM_LOG_ERROR("Error: %s", error.what());
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> lumConference::encodeConferenceAndMembersToString() {
    return conferenceText(encodeToDictionaryWithAllMembers());
}

std::optional<std::string> lumConference::encodeConferenceAndOwnerToString() const {
    return conferenceText(encodeToDictionaryWithOwnerOnly());
}

lumConferenceMemberPtr lumConference::getConfMember(const std::string& accountId) const {
    if (!confMembers) return nullptr;
    // The first match wins. A member without a lumUserId matches no account, not even the empty
    // one, since an absent optional differs from any string.
    for (const auto& member : *confMembers)
        if (member->lumUserId == accountId) return member;
    return nullptr;
}

// Appends without looking for duplicates; updateSelectedMembers does that check. The conference's
// groupUuid replaces whatever group the dictionary named.
lumConferenceMemberPtr lumConference::addConfMember(const plat::Value& memberDictionary) {
    if (!confMembers) confMembers.emplace();
    auto member = lumConferenceMember::initWithDictionary(memberDictionary);
    member->groupUUID = groupUuid;
    confMembers->push_back(member);
    return member;
}

lumConferenceMemberPtr lumConference::getOwnerMember() const {
    if (!confMembers || !lumUserID) return nullptr;
    return getConfMember(*lumUserID);
}

// Falls back from display name to phone number to account id by presence, not content: a display
// name that is present but empty is returned as it is. Without an owner in the member list the
// result is empty.
std::string lumConference::getOwnerDisplayname() const {
    auto owner = getOwnerMember();
    if (!owner) return {};
    if (owner->displayName) return *owner->displayName;
    if (owner->phoneNumber) return *owner->phoneNumber;
    return owner->lumUserId.value_or("");
}

bool lumConference::isMyConf() const {
    auto own = ConferenceContext::current().store->getCallId();
    return own && lumUserID == *own;
}

// Returns the same member objects, not copies, in list order.
lumConference::MemberList lumConference::getOtherMembers() const {
    MemberList others;
    if (!confMembers) return others;
    for (const auto& member : *confMembers)
        if (!member->isMyOwn()) others.push_back(member);
    return others;
}

std::vector<std::string> lumConference::getConfMembersPhoneNum() const {
    std::vector<std::string> numbers;
    // The entries are account ids taken from lumUserId, not phoneNumber. A member without one
    // still adds an empty text, so the result has one entry for each member of getOtherMembers().
    for (const auto& member : getOtherMembers()) numbers.push_back(member->lumUserId.value_or(""));
    return numbers;
}

plat::ImagePtr lumConference::getConferenceMemberHeadImage(const std::string& accountId) const {
    // An account outside this conference gets the default picture without a store lookup.
    if (!getConfMember(accountId)) return lumConferenceMember::defaultPicture();
    return lumConferenceMember::getMemberHeadImage(accountId);
}

// Two entries are the same when they share a positive ID, or when the kept one has no service
// account and both name and phone number agree. An ID of 0 means unset and proves nothing. The
// account test looks at the kept entry only, so the order of the arguments matters: with both IDs
// 0 and equal name and number, a kept "788..." account leaves the candidate in, while a kept entry
// without such an account drops it.
bool lumConference::isDuplicate(const lumConferenceMember& kept, const lumConferenceMember& candidate) {
    if (kept.ID > 0 && kept.ID == candidate.ID) return true;
    return !kept.isLumoroMember() && candidate.displayName == kept.displayName &&
           candidate.phoneNumber == kept.phoneNumber;
}

// Replaces the whole member list. Null entries are skipped and the first of several duplicates
// stays, so the order of the selection decides which object survives. The survivors are the
// caller's own objects, now flagged as new.
void lumConference::updateSelectedMembers(const MemberList& members) {
    MemberList kept;
    for (const auto& candidate : members) {
        if (!candidate) continue;
        bool duplicate = false;
        for (const auto& member : kept) {
            if (isDuplicate(*member, *candidate)) {
                duplicate = true;
                break;
            }
        }
        if (duplicate) continue;
        candidate->isNewMember = true;
        kept.push_back(candidate);
    }
    confMembers = std::move(kept);
}

// The order of the first steps matters: the group id must exist before the record copies it, and
// checkVariableForNull() must run before the optionals are dereferenced. An existing non-empty
// groupUuid is kept, so saving again addresses the same group. The result is true on both paths;
// success or failure comes only through the completion.
bool lumConference::save(Completion completion) {
    if (!groupUuid || groupUuid->empty()) groupUuid = randStringWithLength(kGroupUuidLength);
    checkVariableForNull();
    // The values are matched to the record's fields by position, so their order here must follow
    // the record's declaration.
    WebConferenceRecord record{ownNumber(), conf_id,   *confName, *serverConfName, *hostAccess,
                               *guestAccess, *dialInNumber, *groupUuid, *confType, *password,
                               recurring,    *recurringType, *recurringDate, hasVideo};
    lumRestfulAPI& api = *ConferenceContext::current().api;
    // The callbacks hold this pointer so that the conference outlives the request.
    // shared_from_this() requires that a shared_ptr already owns the object.
    auto self = shared_from_this();
    if (isNew) {
        api.webAddConference(record, [self, completion](const plat::Value& reply,
                                                        const std::optional<RestError>& error) {
            if (error) {
                LUM_LOG_ERROR("Call webAddConference error, %s ", error->message.c_str());
                finish(completion, false);
            } else if (statusOk(reply)) {
                // Cleared before the members are posted, so if that second stage fails, the next
                // save() updates the conference instead of adding it twice.
                self->isNew = false;
                self->saveMembers(completion);
            } else {
                LUM_LOG_ERROR("Call webAddConference failed");
                finish(completion, false);
            }
        });
        return true;
    }
    // An update is judged by the status inside "response", an add by the status at the top level
    // of the reply.
    api.webUpdateConference(record, [self, completion](const plat::Value& reply,
                                                       const std::optional<RestError>& error) {
        if (error) {
            LUM_LOG_ERROR("Call webAddConference error, %s ", error->message.c_str());
            finish(completion, false);
        } else if (responseStatusOk(reply)) {
            LUM_LOG_INFO("Call webAddConference successful ");
            self->saveMembers(completion);
        } else {
            LUM_LOG_ERROR("Call webAddConference failed, %s ", replyMessage(reply).c_str());
            finish(completion, false);
        }
    });
    return true;
}

// Posts the complete list in one request, after making sure that the signed-in user is part of it.
// Every member is stamped with the conference's group first, since each encoded entry carries its
// own group_uuid.
bool lumConference::saveMembers(Completion completion) {
    const ConferenceContext& context = ConferenceContext::current();
    plat::Value posted = plat::Value::array();
    bool includesMe = false;
    if (confMembers) {
        for (const auto& member : *confMembers) {
            member->groupUUID = groupUuid;
            posted.push_back(member->encodeToDictionary());
            includesMe = includesMe || member->isMyOwn();
        }
    }
    if (!includesMe) {
        if (auto me = context.store->mDirectoryUser()) {
            auto member = lumConferenceMember::initWithDirectoryUser(*me);
            // With no member list the user is only posted and confMembers stays unset. The pointer
            // is shared, so the group set on the next line also reaches the entry just added to
            // the list.
            if (confMembers) confMembers->push_back(member);
            member->groupUUID = groupUuid;
            posted.push_back(member->encodeToDictionary());
        } else {
            LUM_LOG_WARN("no directory record of the signed-in user; the member list goes without it");
        }
    }
    // A name that is not UTF-8 goes with the replacement character rather than failing the post.
    std::string text = plat::writeJson(plat::Value{{"members", std::move(posted)}});
    auto self = shared_from_this();
    // The JSON text travels base64-encoded, as a single argument beside the group id.
    context.api->webAddConferenceMembers(
        groupUuid.value_or(""), base64StringFromText(text),
        [self, completion](const plat::Value& reply, const std::optional<RestError>& error) {
            if (error) {
                LUM_LOG_ERROR("Call webAddConferenceMembers error, %s ", error->message.c_str());
                finish(completion, false);
            } else if (responseStatusOk(reply)) {
                self->isNew = false;
                finish(completion, true);
            } else {
                LUM_LOG_ERROR("Call webAddConferenceMembers failed, %s ", replyMessage(reply).c_str());
                finish(completion, false);
            }
        });
    return true;
}

}  // namespace lumoro
