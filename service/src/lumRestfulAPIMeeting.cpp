// Meeting, document, parameter, remote-control, secondary-account, messaging
// and status operations.

#include "Base64.h"
#include "RestBodies.h"
#include "platform/core/Log.h"
#include "service/LogRedactor.h"
#include "service/ServiceSettings.h"
#include "service/UrlEncoding.h"
#include "service/lumRestfulAPI.h"

namespace lumoro {

namespace {

RestParams bodyOf(const std::vector<std::pair<std::string, std::string>>& fields) {
    return detail::formBodyOf(fields);
}

RestParams jsonBodyOf(const plat::Value& object) { return RestParams{{"Body", plat::writeJson(object)}}; }

std::string messagingUrl(const std::string& uim, const std::string& path) {
    return "https://" + uim + "/v1.4/instant/messaging" + path;
}

plat::Value chatGroupObject(const std::string& title, const std::vector<std::string>& todo) {
    return plat::Value{{"name", title}, {"todo", todo}};
}

}  // namespace

// ---- Meetings -----------------------------------------------------------

void lumRestfulAPI::createMeetingKey(const std::string& desc, const std::string& priority, RestCallback callback) {
    callPostApi(mNewWebRoot() + "rest/app/token/meeting/createMeetingKey", bodyOf({{"desc", desc}, {"priority", priority}}),
                true, std::move(callback));
}

void lumRestfulAPI::getMeetingKeysWithCallback(RestCallback callback) {
    callPostApi(mNewWebRoot() + "rest/app/token/meeting/getMeetingKeys", {}, true, std::move(callback));
}

void lumRestfulAPI::updateMeetingKey(const std::string& meetingKey, const std::string& desc,
                                     const std::string& priority, RestCallback callback) {
    callPostApi(mNewWebRoot() + "rest/app/token/meeting/updateMeetingKey",
                bodyOf({{"meeting_key", meetingKey}, {"desc", desc}, {"priority", priority}}), true,
                std::move(callback));
}

void lumRestfulAPI::deleteMeetingKey(const std::string& meetingKey, RestCallback callback) {
    callPostApi(mNewWebRoot() + "rest/app/token/meeting/deleteMeetingKey", bodyOf({{"meeting_key", meetingKey}}), true,
                std::move(callback));
}

void lumRestfulAPI::startMeeting(const std::string& meetingKey, const std::string& resolution,
                                 RestCallback callback) {
    callPostApi(mNewWebRoot() + "rest/app/token/meeting/startMeeting",
                bodyOf({{"meeting_key", meetingKey}, {"resolution", resolution}, {"platform", "mac"}}), true,
                std::move(callback));
}

void lumRestfulAPI::stopMeeting(const std::string& meetingKey, RestCallback callback) {
    callPostApi(mNewWebRoot() + "rest/app/token/meeting/stopMeeting",
                bodyOf({{"meeting_key", meetingKey}, {"platform", "mac"}}), true, std::move(callback));
}

void lumRestfulAPI::getJoinMeetingInfo(const std::string& meetingKey, RestCallback callback) {
    callPostApi(mNewWebRoot() + "rest/app/token/meeting/getJoinMeetingInfo", bodyOf({{"meeting_key", meetingKey}}),
                true, std::move(callback));
}

void lumRestfulAPI::updateJoinMeetingInfo(const std::string& meetingKey, const std::string& operate,
                                          const std::string& lumoroId, RestCallback callback) {
    callPostApi(mNewWebRoot() + "rest/app/token/meeting/updateJoinMeetingInfo",
                bodyOf({{"meeting_key", meetingKey}, {"operate", operate}, {"lumoro_id", lumoroId}}), true,
                std::move(callback));
}

void lumRestfulAPI::getMeetingStatus(const std::string& meetingKey, RestCallback callback) {
    callPostApi(mNewWebRoot() + "/rest/app/token/meeting/getMeetingStatus", bodyOf({{"meeting_key", meetingKey}}),
                true, std::move(callback));
}

void lumRestfulAPI::getTemporaryUserWithMeetingKey(const std::string& meetingKey, RestCallback callback) {
    callPostApi(settings::stringSetting(settings::kPbxWebRoot) + "rest/app/basic/user/getTemporaryUser",
                bodyOf({{"meeting_key", meetingKey}}), true, std::move(callback));
}

// ---- Documents, parameters, remote control, secondary accounts ----------

void lumRestfulAPI::getAllDocuments(const std::string& serviceId, RestCallback callback) {
    callGetApi(mWebRoot() + "GetAllDocuments/" + url::encodePathSegment(serviceId) + "/92", {}, "GET", true,
               std::move(callback));
}

void lumRestfulAPI::uploadFileWithFolder(const std::string& folder, const std::filesystem::path& file,
                                         const std::string& desc, RestCallback callback) {
    // The other operations of this root add their paths with a leading slash;
    // one slash joins them here too, whichever way the root was written.
    std::string root = mNewWebRoot();
    if (root.empty() || root.back() != '/') root += '/';
    HttpRequest request = makeRequest("POST", root + "rest/app/token/user/uploadFiles", true, 20.0);
    request.formParts = {{"folder", folder, {}, {}}, {"desc", desc, {}, {}}, {"file", {}, file, {}}};
    startTabled(std::move(request), Handler::Post, std::move(callback));
}

void lumRestfulAPI::getParams(const std::string& serviceId, RestCallback callback) {
    callPostApi(mNewWebRoot() + "/rest/app/token/client/setParams", bodyOf({{"lumoro_id", serviceId}}), true,
                std::move(callback));
}

void lumRestfulAPI::setParams(int64_t audioSupportP2p, RestCallback callback) {
    callPostApi(mNewWebRoot() + "/rest/app/token/client/setParams",
                bodyOf({{"platform", "mac"}, {"audio_support_p2p", std::to_string(audioSupportP2p)}}), true,
                std::move(callback));
}

void lumRestfulAPI::remoteControlOmbrix(const std::string& serviceId, const std::string& type,
                                        RestCallback callback) {
    callPostApi(mNewWebRoot() + "/rest/app/token/monitor/remoteControlOmbrix",
                bodyOf({{"lumoro_id", serviceId}, {"type", type}}), true, std::move(callback));
}

void lumRestfulAPI::getRemoteControlAccount(RestCallback callback) {
    callPostApi(mNewWebRoot() + "/rest/app/token/monitor/getRemoteControlAccount", {}, true, std::move(callback));
}

void lumRestfulAPI::getUserSecondaryList(const std::string& primaryId, RestCallback callback) {
    callPostApi(mNewWebRoot() + "/rest/app/token/user/getUserSecondaryList",
                bodyOf({{"primary_lumoro_id", primaryId}}), true, std::move(callback));
}

namespace {

// Adding and updating a secondary account send the same SIP fields; an update
// names the primary account first.
RestParams secondaryAccountBody(std::vector<std::pair<std::string, std::string>> fields, const std::string& phone,
                                const std::string& sipAuthId, const std::string& sipPasswd,
                                const std::string& sipRealm, const std::string& host, const std::string& transport,
                                int64_t port) {
    redact::addSecret(sipPasswd);
    fields.insert(fields.end(), {{"phone", phone},
                                 {"sip_authid", sipAuthId},
                                 {"sip_passwd", sipPasswd},
                                 {"sip_realm", sipRealm},
                                 {"host", host},
                                 {"transport", transport},
                                 {"port", std::to_string(port)}});
    return bodyOf(fields);
}

}  // namespace

void lumRestfulAPI::addUserSecondary(const std::string& phone, const std::string& sipAuthId,
                                     const std::string& sipPasswd, const std::string& sipRealm,
                                     const std::string& host, const std::string& transport, int64_t port,
                                     RestCallback callback) {
    callPostApi(mNewWebRoot() + "/rest/app/token/user/addUserSecondary",
                secondaryAccountBody({}, phone, sipAuthId, sipPasswd, sipRealm, host, transport, port), true,
                std::move(callback));
}

void lumRestfulAPI::updateUserSecondary(const std::string& primaryId, const std::string& phone,
                                        const std::string& sipAuthId, const std::string& sipPasswd,
                                        const std::string& sipRealm, const std::string& host,
                                        const std::string& transport, int64_t port, RestCallback callback) {
    callPostApi(mNewWebRoot() + "/rest/app/token/user/updateUserSecondary",
                secondaryAccountBody({{"primary_lumoro_id", primaryId}}, phone, sipAuthId, sipPasswd, sipRealm, host,
                                     transport, port),
                true, std::move(callback));
}

void lumRestfulAPI::deleteUserSecondary(const std::string& primaryId, const std::string& phone,
                                        RestCallback callback) {
    callPostApi(mNewWebRoot() + "/rest/app/token/user/deleteUserSecondary",
                bodyOf({{"primary_lumoro_id", primaryId}, {"phone", phone}}), true, std::move(callback));
}

// ---- Instant messaging and status service -------------------------------

void lumRestfulAPI::sendWebSocketConfMessage(const std::string& senderId, const std::string& targetId,
                                             const std::string& message, RestCallback callback) {
    plat::Value post{{"lumoro_id", senderId},
                     {"group_uuid", targetId},
                     {"message", detail::base64Encode(message)},
                     {"type", targetId.size() == 32 ? "group" : "friend"}};
    callWebSocketPostApi(messagingUrl(mUim(), ""), jsonBodyOf(post), true, std::move(callback));
}

void lumRestfulAPI::createWebSocketGroupUuid(RestCallback callback) {
    callWebSocketGetApi(messagingUrl(mUim(), "/group/uuid"), {}, "GET", true, std::move(callback));
}

void lumRestfulAPI::addMessagingGroupAdd(const std::string& title, const std::vector<std::string>& todo,
                                         RestCallback callback) {
    callWebSocketPostApi(messagingUrl(mUim(), "/group/add"), jsonBodyOf(chatGroupObject(title, todo)), true,
                         std::move(callback));
}

void lumRestfulAPI::addMessagingGroupAddWithStatus(const std::string& title, const std::vector<std::string>& todo,
                                                   RestStatusCallback callback) {
    callWebSocketPostApiWithStatus(messagingUrl(mUim(), "/group/add"), jsonBodyOf(chatGroupObject(title, todo)), true,
                                   std::move(callback));
}

void lumRestfulAPI::updateMessagingGroup(const std::string& title, const std::vector<std::string>& todo,
                                         RestCallback callback) {
    callWebSocketPostApi(messagingUrl(mUim(), "/group/" + settings::stringSetting(settings::kMessagingGroupId)),
                         jsonBodyOf(chatGroupObject(title, todo)), true, std::move(callback));
}

void lumRestfulAPI::getWebSocketGroupUuid(const std::string& groupUuid, RestCallback callback) {
    callWebSocketGetApi(messagingUrl(mUim(), "/group/" + url::encodePathSegment(groupUuid)), {}, "GET", true,
                        std::move(callback));
}

void lumRestfulAPI::getQuibUserStatus(RestCallback callback) {
    callWebSocketGetApi(settings::stringSetting(settings::kStatusServiceRoot), {}, "GET", true, std::move(callback));
}

void lumRestfulAPI::setQuibUserStatus(const std::string& status, RestCallback callback) {
    callWebSocketPostApi(settings::stringSetting(settings::kStatusServiceRoot),
                         RestParams{{"Body", "status=" + url::encodeComponent(status)}}, true, std::move(callback));
}

}  // namespace lumoro
