// Conference operations: PBX conference control under the account-API root,
// web conference records and the conference chat under the PHP-API root.

#include <cstdint>
#include <string>

#include "Base64.h"
#include "RestBodies.h"
#include "RestReply.h"
#include "service/HttpClient.h"
#include "service/LogRedactor.h"
#include "service/ServiceSettings.h"
#include "service/lumRestfulAPI.h"

namespace lumoro {

using detail::formBodyOf;
using detail::literalBody;
using detail::seg;

namespace {

constexpr const char* kConferenceInfoHeader = "X-Lumoro-Conference-Info";

// As every other request of this client.
constexpr double kConferenceLookUpTimeout = 20.0;

RestParams reserveQuery(bool video) { return RestParams{{"src", "pbx"}, {"fac", "1"}, {"video", video ? "1" : "0"}}; }

RestParams conferenceMemberBody(const ConferenceMemberRecord& m) {
    return formBodyOf({{"lumoro_id", m.lumoroId},
                       {"group_uuid", m.groupUuid},
                       {"display_name", m.displayName},
                       {"head_image", m.headImage},
                       {"phone_number", m.phoneNumber},
                       {"email", m.email}});
}

std::vector<std::pair<std::string, std::string>> conferenceRecordFields(const WebConferenceRecord& r) {
    return {{"lumoro_id", r.userId},
            {"conf_id", std::to_string(r.confId)},
            {"conf_name", r.confName},
            {"server_conf_name", r.serverConfName},
            {"host_access", r.hostAccess},
            {"guest_access", r.guestAccess},
            {"dialin_number", r.dialinNumber},
            {"group_uuid", r.groupUuid},
            {"type", r.type},
            {"password", r.password},
            {"recurring", std::to_string(r.recurring)},
            {"recurringtype", r.recurringType},
            {"recurring_date", r.recurringDate},
            {"has_video", r.hasVideo ? "1" : "0"}};
}

}  // namespace

std::string lumRestfulAPI::conferenceUrl(const std::string& conference) const {
    return mUrlRoot() + "conference/" + seg(conference) + "/";
}

std::string lumRestfulAPI::conferenceMemberUrl(const std::string& conference, const std::string& member) const {
    return conferenceUrl(conference) + "member/" + seg(member) + "/";
}

// ---- PBX conference control -----------------------------------------------

void lumRestfulAPI::reserveConference(RestCallback callback) {
    callGetApi(mUrlRoot() + "conference/", reserveQuery(true), "GET", true, std::move(callback));
}

void lumRestfulAPI::reservePCNConference(bool video, RestCallback callback) {
    callGetApi(mUrlRoot() + "conference/", reserveQuery(video), "GET", true, std::move(callback));
}

// The service takes this one without the closing "/".
void lumRestfulAPI::addConferencePariticipants(const std::string& name, const std::string& autoCallout,
                                               const std::string& notifyList, RestCallback callback) {
    callPostApi(mUrlRoot() + "conference",
                formBodyOf({{"name", name}, {"autocallout", autoCallout}, {"notify", notifyList}}), true,
                std::move(callback));
}

void lumRestfulAPI::addConferenceMember(const std::string& conference, const std::string& phoneNumber,
                                        RestCallback callback) {
    callPutApi(mUrlRoot() + "conference/", formBodyOf({{"confname", conference}, {"member", phoneNumber}}), true,
               std::move(callback));
}

void lumRestfulAPI::getConferenceInfo(const std::string& conference, RestCallback callback) {
    callGetApi(conferenceUrl(conference), {}, "GET", true, std::move(callback));
}

void lumRestfulAPI::endConference(const std::string& conference, RestCallback callback) {
    callDeleteApi(conferenceUrl(conference), {}, true, std::move(callback));
}

void lumRestfulAPI::muteUnmuteConference(const std::string& conference, bool mute, RestCallback callback) {
    callPostApi(conferenceUrl(conference), literalBody(mute ? "action=muteall" : "action=unmuteall"), true,
                std::move(callback));
}

void lumRestfulAPI::deafUndeafConference(const std::string& conference, bool deaf, RestCallback callback) {
    callPostApi(conferenceUrl(conference), literalBody(deaf ? "action=deafall" : "action=undeafall"), true,
                std::move(callback));
}

void lumRestfulAPI::lockUnlockConference(const std::string& conference, bool lock, RestCallback callback) {
    callPostApi(conferenceUrl(conference), literalBody(lock ? "action=lock" : "action=unlock"), true,
                std::move(callback));
}

// The flag is the member's present state: a muted member is unmuted.
void lumRestfulAPI::muteUnmuteConferenceAttendee(const std::string& conference, const std::string& attendee,
                                                 bool isMuted, RestCallback callback) {
    callPostApi(conferenceMemberUrl(conference, attendee), literalBody(isMuted ? "action=unmute" : "action=mute"),
                true, std::move(callback));
}

void lumRestfulAPI::expelConferenceAttendee(const std::string& conference, const std::string& attendee,
                                            RestCallback callback) {
    callDeleteApi(conferenceMemberUrl(conference, attendee), {}, true, std::move(callback));
}

void lumRestfulAPI::deleteConferenceAttendee(const std::string& conference, const std::string& attendee,
                                             RestCallback callback) {
    callDeleteApi(conferenceMemberUrl(conference, attendee), {}, true, std::move(callback));
}

void lumRestfulAPI::calloutToConferenceMember(const std::string& conference, const std::string& phone,
                                              RestCallback callback) {
    callPutApi(conferenceMemberUrl(conference, phone), {}, true, std::move(callback));
}

void lumRestfulAPI::makeCallToConfMember(const std::string& number, const std::string& conference,
                                         const std::string& dialString, RestCallback callback) {
    // The transport copies a non-empty value of this field into the header too.
    callPostApi(mUrlRoot() + "makecall/" + seg(number) + "/to/" + seg(dialString) + "/",
                RestParams{{kConferenceInfoHeader, conference}}, true, std::move(callback));
}

void lumRestfulAPI::makeCallToUser(const std::string& number, const std::string& phone, RestCallback callback) {
    callPostApi(mUrlRoot() + "makecall/" + seg(number) + "/to/" + seg(phone) + "/", {}, true, std::move(callback));
}

// ---- Web conference records and the conference chat ----------------------

void lumRestfulAPI::webAddConference(const WebConferenceRecord& record, RestCallback callback) {
    redact::addSecret(record.password);
    callPostApi(mWebRoot() + "Conference/", formBodyOf(conferenceRecordFields(record)), true, std::move(callback));
}

void lumRestfulAPI::webUpdateConference(const WebConferenceRecord& record, RestCallback callback) {
    redact::addSecret(record.password);
    callPostApi(mWebRoot() + "UpdateConference/", formBodyOf(conferenceRecordFields(record)), true,
                std::move(callback));
}

void lumRestfulAPI::webDeleteConference(const std::string& groupUuid, const std::string& password,
                                        const std::string& userId, RestCallback callback) {
    redact::addSecret(password);
    callPostApi(mWebRoot() + "DeleteConference/",
                formBodyOf({{"lumoro_id", userId}, {"group_uuid", groupUuid}, {"password", password}}), true,
                std::move(callback));
}

// Sent with the service account: the member may be added before any login.
void lumRestfulAPI::webAddConferenceMember(const ConferenceMemberRecord& m, RestCallback callback) {
    callPostApi(mWebRoot() + "ConferenceMember/",
                conferenceMemberBody(m),
                false, std::move(callback));
}

void lumRestfulAPI::webUpdateConferenceMember(const ConferenceMemberRecord& m, RestCallback callback) {
    callPostApi(mWebRoot() + "UpdateConferenceMember/",
                conferenceMemberBody(m),
                true, std::move(callback));
}

void lumRestfulAPI::webAddConferenceMembers(const std::string& groupUuid, const std::string& memberData,
                                            RestCallback callback) {
    callPostApi(mWebRoot() + "AddConferenceMembers/", formBodyOf({{"group_uuid", groupUuid}, {"data", memberData}}),
                true, std::move(callback));
}

void lumRestfulAPI::webDeleteConferenceMember(const std::string& groupUuid, const std::string& password,
                                              const std::string& userId, RestCallback callback) {
    redact::addSecret(password);
    callPostApi(mWebRoot() + "DeleteConferenceMember/",
                formBodyOf({{"lumoro_id", userId}, {"group_uuid", groupUuid}, {"password", password}}), true,
                std::move(callback));
}

void lumRestfulAPI::webGetConferenceInfo(const std::string& groupUuid, const std::string& password,
                                         const std::string& userId, RestCallback callback) {
    redact::addSecret(password);
    callGetApi(mWebRoot() + "Conference/" + seg(groupUuid) + "/0",
               RestParams{{"lumoro_id", userId}, {"password", password}}, "GET", true, std::move(callback));
}

void lumRestfulAPI::webGetConferenceInfoWithStatus(const std::string& groupUuid, const std::string& password,
                                                   const std::string& userId, size_t maxReplyBytes,
                                                   RestStatusCallback callback) {
    redact::addSecret(password);
    HttpRequest request = makeRequest(
        "GET", queryUrl(mWebRoot() + "Conference/" + seg(groupUuid) + "/0", RestParams{{"lumoro_id", userId}, {"password", password}}),
        true, kConferenceLookUpTimeout);
    request.maxBodyBytes = maxReplyBytes;
    HttpClient::shared().start(std::move(request), [callback = std::move(callback)](
                                                       const HttpResponse& response,
                                                       const std::optional<RestError>& error) {
        if (!callback) return;
        if (error) {
            callback(nullptr, 0, error);
            return;
        }
        callback(detail::parseReply(response.body, response.contentType, detail::ReplyDecoding::DeclaredCharset),
                 response.status, std::nullopt);
    });
}

void lumRestfulAPI::webGetConferenceInfoByConfId(const std::string& confId, const std::string& userId,
                                                 RestCallback callback) {
    callGetApi(mWebRoot() + "ConferenceByConfId/" + seg(confId) + "/0", RestParams{{"lumoro_id", userId}}, "GET",
               true, std::move(callback));
}

void lumRestfulAPI::webResetpassword(const std::string& userId, const std::string& oldPassword,
                                     const std::string& newPassword, RestCallback callback) {
    redact::addSecret(oldPassword);
    redact::addSecret(newPassword);
    callPostApi(mWebRoot() + "ResetPassword/",
                formBodyOf({{"lumoroid", userId}, {"oldpass", oldPassword}, {"newpass", newPassword}}), true,
                std::move(callback));
}

// The first argument is the sender, the second the group the post goes to.
void lumRestfulAPI::sendConfMessage(const std::string& senderId, const std::string& groupUuid,
                                    const std::string& message, const std::string& password,
                                    RestCallback callback) {
    redact::addSecret(password);
    callPostApi(mWebRoot() + "ConferenceMessage",
                formBodyOf({{"lumoro_id", senderId},
                            {"group_uuid", groupUuid},
                            {"password", password},
                            {"token", mToken()},
                            {"message", detail::base64Encode(message)}}),
                true, std::move(callback));
}

void lumRestfulAPI::webForgetPassword(const std::string& email, RestCallback callback) {
    callGetApi(settings::stringSetting(settings::kPasswordResetRoot) + "api/ResetPasswordByEmail/email/" + seg(email),
               {}, "GET", true, std::move(callback));
}

}  // namespace lumoro
