// The organisation's conferences: the web records with their members (PHP
// root) and the rooms of the PBX (account root), kept for the run.

#include "OrganisationConferences.h"

#include "Base64Text.h"
#include "testsupport/ChatService.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace testsupport {

namespace {

constexpr const char* kRecordRoot = "/php/";
constexpr const char* kRoomRoot = "/restapi/";
constexpr const char* kDialIn = "4000";
constexpr const char* kHostAccess = "1111";
constexpr const char* kGuestAccess = "2222";

// The record's texts as the create and update bodies name them.
constexpr const char* kRecordTexts[] = {"conf_name",     "server_conf_name", "host_access",   "guest_access",
                                        "dialin_number", "type",             "password",      "recurringtype",
                                        "recurring_date"};
constexpr const char* kMemberTexts[] = {"lumoro_id", "display_name", "head_image", "phone_number", "email"};

plat::Value conferenceRefusal(const std::string& message) { return {{"status", "error"}, {"message", message}}; }
// The replies read inside "response" carry their refusal there too.
plat::Value conferenceRefusalInResponse(const std::string& message) {
    return {{"response", conferenceRefusal(message)}, {"message", message}};
}
Reply conferenceOkAtTop() { return Reply::json({{"status", "ok"}}); }
Reply conferenceOkInResponse() { return Reply::json({{"response", {{"status", "ok"}}}}); }

int formNumber(const RecordedRequest& request, const std::string& name) {
    const std::string text = request.field(name).value_or("");
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() ? 0 : int(value);
}

std::optional<std::string> queryValue(const RecordedRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.queryPairs())
        if (key == name) return value;
    return std::nullopt;
}

// The same member: the same account id, or, for a caller known by a number
// only, the same name and number.
bool sameConferenceMember(const plat::Value& a, const plat::Value& b) {
    const std::string id = a.value("lumoro_id", "");
    if (!id.empty()) return id == b.value("lumoro_id", "");
    return b.value("lumoro_id", "").empty() && a.value("display_name", "") == b.value("display_name", "") &&
           a.value("phone_number", "") == b.value("phone_number", "");
}

plat::Value conferenceMemberFrom(const std::function<std::string(const char*)>& text) {
    plat::Value member = plat::Value::object();
    for (const char* key : kMemberTexts) member[key] = text(key);
    return member;
}

}  // namespace

OrganisationService::Conferences::Record* OrganisationService::Conferences::find(const std::string& group) {
    auto found = byGroup.find(group);
    return found == byGroup.end() ? nullptr : &found->second;
}

plat::Value OrganisationService::Conferences::withMembers(const Record& record) {
    plat::Value conference = record.fields;
    conference["members"] = plat::Value::array();
    for (const auto& member : record.members) conference["members"].push_back(member);
    return conference;
}

// Adds the member or, when the record holds the same one, replaces it (keeping its id).
void OrganisationService::Conferences::putMember(Record& record, plat::Value member) {
    member["group_uuid"] = record.fields["group_uuid"];
    member["conf_id"] = record.fields["conf_id"];
    auto found = std::find_if(record.members.begin(), record.members.end(),
                              [&](const plat::Value& kept) { return sameConferenceMember(kept, member); });
    if (found != record.members.end()) {
        member["id"] = (*found)["id"];
        *found = std::move(member);
        return;
    }
    member["id"] = nextMemberId++;
    record.members.push_back(std::move(member));
}

std::unique_ptr<OrganisationService::Conferences> OrganisationService::makeConferences() {
    return std::make_unique<OrganisationService::Conferences>();
}

std::optional<plat::Value> OrganisationService::conference(const std::string& groupUuid) const {
    std::lock_guard lock(conferences_->mutex);
    const auto* record = conferences_->find(groupUuid);
    if (!record) return std::nullopt;
    return Conferences::withMembers(*record);
}

void OrganisationService::addConference(const plat::Value& conference) {
    std::lock_guard lock(conferences_->mutex);
    Conferences::Record record;
    record.fields = conference;
    record.fields.erase("members");
    if (record.fields.value("conf_id", 0) <= 0) record.fields["conf_id"] = conferences_->nextConfId++;
    for (const plat::Value& member : conference.value("members", plat::Value::array()))
        if (member.is_object()) conferences_->putMember(record, member);
    conferences_->byGroup[conference.value("group_uuid", "")] = std::move(record);
}

std::optional<ConferenceRoom> OrganisationService::conferenceRoom(const std::string& name) const {
    std::lock_guard lock(conferences_->mutex);
    auto found = conferences_->rooms.find(name);
    if (found == conferences_->rooms.end()) return std::nullopt;
    return found->second;
}

std::optional<Reply> OrganisationService::answerConferences(const std::string& path,
                                                            const RecordedRequest& request) const {
    const bool onRecords = path.rfind(kRecordRoot, 0) == 0;
    const bool onRooms = path.rfind("/restapi/conference", 0) == 0 || path.rfind("/restapi/makecall/", 0) == 0;
    if (!onRecords && !onRooms) return std::nullopt;
    const std::string operation = path.substr(std::string(onRecords ? kRecordRoot : kRoomRoot).size());
    // A member's own record goes with the service account, not a user's token.
    if (onRecords && operation == "ConferenceMember/") return saveMember(request, true);
    const std::optional<OrganisationUser> user = userOfToken(request);
    if (onRooms) return user ? answerRoom(*user, operation, request) : unsignedIn();
    const bool reading = request.method == "GET" &&
                         (operation.rfind("Conference/", 0) == 0 || operation.rfind("ConferenceByConfId/", 0) == 0);
    const bool known = reading || operation == "UpdateConference/" || operation == "DeleteConference/" ||
                       operation == "AddConferenceMembers/" || operation == "UpdateConferenceMember/" ||
                       operation == "DeleteConferenceMember/" || (operation == "Conference/" && request.method == "POST");
    if (!known) return std::nullopt;
    if (!user) return unsignedIn();
    if (reading) return readConference(operation);
    if (operation == "Conference/") return createConference(*user, request);
    if (operation == "UpdateConference/") return updateConference(request);
    if (operation == "DeleteConference/") return deleteConference(request);
    if (operation == "AddConferenceMembers/") return addMembers(request);
    if (operation == "UpdateConferenceMember/") return saveMember(request, false);
    return deleteMember(request);
}

Reply OrganisationService::unsignedIn() { return Reply::json({{"errcode", 2}, {"errmsg", "not signed in"}}, 401); }

// A create for a group the service holds already (a member saving the
// conference it was invited to) keeps the record and its owner.
Reply OrganisationService::createConference(const OrganisationUser& user, const RecordedRequest& request) const {
    const std::string group = request.field("group_uuid").value_or("");
    if (group.empty()) return Reply::json(conferenceRefusal("group_uuid is required"));
    std::lock_guard lock(conferences_->mutex);
    if (conferences_->find(group)) return conferenceOkAtTop();
    plat::Value fields{{"group_uuid", group}, {"lumoro_id", request.field("lumoro_id").value_or(user.phone)}};
    for (const char* key : kRecordTexts) fields[key] = request.field(key).value_or("");
    const int asked = formNumber(request, "conf_id");
    fields["conf_id"] = asked > 0 ? asked : conferences_->nextConfId++;
    fields["id"] = fields["conf_id"];
    fields["recurring"] = formNumber(request, "recurring");
    fields["has_video"] = formNumber(request, "has_video");
    conferences_->byGroup[group] = {std::move(fields), {}};
    return conferenceOkAtTop();
}

Reply OrganisationService::updateConference(const RecordedRequest& request) const {
    std::lock_guard lock(conferences_->mutex);
    auto* record = conferences_->find(request.field("group_uuid").value_or(""));
    if (!record) return Reply::json(conferenceRefusalInResponse("No conference has this group"));
    for (const char* key : kRecordTexts)
        if (auto value = request.field(key)) record->fields[key] = *value;
    record->fields["recurring"] = formNumber(request, "recurring");
    record->fields["has_video"] = formNumber(request, "has_video");
    return conferenceOkInResponse();
}

// Only the owner, with the conference's password, deletes it.
Reply OrganisationService::deleteConference(const RecordedRequest& request) const {
    const std::string group = request.field("group_uuid").value_or("");
    std::lock_guard lock(conferences_->mutex);
    const auto* record = conferences_->find(group);
    if (!record) return Reply::json(conferenceRefusal("No conference has this group"));
    if (request.field("lumoro_id") != record->fields.value("lumoro_id", "") ||
        request.field("password") != record->fields.value("password", ""))
        return Reply::json(conferenceRefusal("Only the conference's owner deletes it"));
    conferences_->byGroup.erase(group);
    return conferenceOkAtTop();
}

// The member list "data" is Base64 of {"members": [...]}: each member is
// added, or replaces the one it names.
Reply OrganisationService::addMembers(const RecordedRequest& request) const {
    const std::optional<plat::Value> data = plat::readJson(base64Decoded(request.field("data").value_or("")));
    if (!data || !data->is_object() || !data->value("members", plat::Value()).is_array())
        return Reply::json(conferenceRefusalInResponse("data is not a member list"));
    std::lock_guard lock(conferences_->mutex);
    auto* record = conferences_->find(request.field("group_uuid").value_or(""));
    if (!record) return Reply::json(conferenceRefusalInResponse("No conference has this group"));
    for (const plat::Value& posted : data->at("members"))
        if (posted.is_object())
            conferences_->putMember(*record, conferenceMemberFrom([&](const char* key) { return posted.value(key, ""); }));
    return conferenceOkInResponse();
}

Reply OrganisationService::saveMember(const RecordedRequest& request, bool adding) const {
    std::lock_guard lock(conferences_->mutex);
    auto* record = conferences_->find(request.field("group_uuid").value_or(""));
    if (!record) return Reply::json(conferenceRefusal("No conference has this group"));
    plat::Value member = conferenceMemberFrom([&](const char* key) { return request.field(key).value_or(""); });
    const bool known = std::any_of(record->members.begin(), record->members.end(),
                                   [&](const plat::Value& kept) { return sameConferenceMember(kept, member); });
    if (!adding && !known) return Reply::json(conferenceRefusal("No such member"));
    conferences_->putMember(*record, std::move(member));
    return conferenceOkAtTop();
}

// The host access code is the password that removes a member.
Reply OrganisationService::deleteMember(const RecordedRequest& request) const {
    const std::string id = request.field("lumoro_id").value_or("");
    std::lock_guard lock(conferences_->mutex);
    auto* record = conferences_->find(request.field("group_uuid").value_or(""));
    if (!record) return Reply::json(conferenceRefusalInResponse("No conference has this group"));
    if (request.field("password") != record->fields.value("host_access", ""))
        return Reply::json(conferenceRefusalInResponse("The password does not remove members"));
    auto& members = record->members;
    const auto before = members.size();
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [&](const plat::Value& member) { return member.value("lumoro_id", "") == id; }),
                  members.end());
    if (members.size() == before) return Reply::json(conferenceRefusalInResponse("No such member"));
    return conferenceOkInResponse();
}

// "Conference/<group>/0" and "ConferenceByConfId/<id>/0". A chat group of the
// instant-messaging service answers as a conference too, by its name, as a
// member's store asks for a group it has not stored yet.
Reply OrganisationService::readConference(const std::string& operation) const {
    const size_t start = operation.find('/') + 1;
    const std::string key = operation.substr(start, operation.find('/', start) - start);
    const bool byConfId = operation.rfind("ConferenceByConfId/", 0) == 0;
    {
        std::lock_guard lock(conferences_->mutex);
        for (const auto& [group, record] : conferences_->byGroup) {
            const bool matches = byConfId ? std::to_string(record.fields.value("conf_id", 0)) == key : group == key;
            if (matches) return Reply::json({{"status", "ok"}, {"conference", Conferences::withMembers(record)}});
        }
    }
    const std::optional<std::string> name = byConfId ? std::nullopt : messaging_->groupName(key);
    if (!name) return Reply::json(conferenceRefusal("No conference has this group"));
    return Reply::json({{"status", "ok"}, {"conference", {{"conf_name", *name}, {"group_uuid", key}, {"password", ""}}}});
}

// The PBX: each user's reserved room ("room-<phone>" on the dial-in number,
// with its two access codes), its switches, its members and its end, and
// the call-outs it is asked to place.
Reply OrganisationService::answerRoom(const OrganisationUser& user, const std::string& operation,
                                      const RecordedRequest& request) const {
    std::lock_guard lock(conferences_->mutex);
    auto& rooms = conferences_->rooms;
    if (operation == "conference/" && request.method == "GET") {
        const std::string name = "room-" + user.phone;
        ConferenceRoom& reserved = rooms[name];
        reserved = ConferenceRoom{};
        reserved.video = queryValue(request, "video") == "1";
        return Reply::json({{"conference",
                             {{"name", name}, {"dialin_number", kDialIn}, {"host_access", kHostAccess},
                              {"guest_access", kGuestAccess}}}});
    }
    if (operation.rfind("makecall/", 0) == 0) {
        const std::string named = request.field("X-Lumoro-Conference-Info")
                                      .value_or(request.header("X-Lumoro-Conference-Info").value_or(""));
        auto found = rooms.find(named);
        if (found == rooms.end()) return Reply::json(conferenceRefusal("No room has this name"));
        found->second.calledOut.push_back(operation.substr(std::string("makecall/").size()));
        return Reply::json({{"status", "ok"}});
    }
    if (operation == "conference/" && request.method == "PUT") {
        auto found = rooms.find(request.field("confname").value_or(""));
        if (found == rooms.end()) return Reply::json(conferenceRefusal("No room has this name"), 404);
        found->second.memberActions.push_back(request.field("member").value_or("") + " added");
        return Reply::json({{"status", "ok"}});
    }
    // "conference/<room>/" and "conference/<room>/member/<member>/"
    const std::string prefix = "conference/";
    const std::string rest = operation.rfind(prefix, 0) == 0 ? operation.substr(prefix.size()) : std::string();
    auto found = rooms.find(rest.substr(0, rest.find('/')));
    if (found == rooms.end()) return Reply::json(conferenceRefusal("No room has this name"), 404);
    ConferenceRoom& room = found->second;
    const std::string memberPath = "/member/";
    if (const size_t member = rest.find(memberPath); member != std::string::npos) {
        std::string id = rest.substr(member + memberPath.size());
        if (!id.empty() && id.back() == '/') id.pop_back();
        if (request.method == "DELETE") room.removed.push_back(id);
        else room.memberActions.push_back(id + " " + request.body);
        return Reply::json({{"status", "ok"}});
    }
    const std::string& action = request.body;
    if (request.method == "DELETE") room.ended = true;
    else if (action == "action=muteall" || action == "action=unmuteall") room.muted = action == "action=muteall";
    else if (action == "action=deafall" || action == "action=undeafall") room.deaf = action == "action=deafall";
    else if (action == "action=lock" || action == "action=unlock") room.locked = action == "action=lock";
    return Reply::json({{"status", "ok"}});
}

}  // namespace testsupport
