// The business-card client's organisation, card-group, legacy conference,
// credit and location operations.

#include <cstdio>
#include <string>

#include "service/ServiceSettings.h"
#include "service/UrlEncoding.h"
#include "service/bizcardRestfullAPI.h"

namespace lumoro {

namespace {

// Gives six decimals whatever the value: 47.5 becomes "47.500000" and -0.1278 becomes "-0.127800".
// The buffer has ample room for coordinates, and snprintf would cut a longer text instead of
// writing past the end.
std::string fixedSix(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// The word is joined directly to the configured root, so the setting has to end with its own
// separator.
std::string locationUrl(const char* word) { return settings::stringSetting(settings::kLocationRoot) + word; }

// Encodes the pairs here and hands them over as one Body entry, which lumRestfulAPI::formBody
// copies as it stands. That way they are encoded once, not twice. The prefix is put in front
// unencoded, so it must already be in its final form.
RestParams formText(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& prefix = {}) {
    return RestParams{{"Body", prefix + url::formText(pairs)}};
}

}  // namespace

// ---- Organisations ----------------------------------------------------------

void bizcardRestfullAPI::saveOrganization(const std::string& uuid, const std::string& name, int32_t type,
                                          const std::optional<std::string>& image,
                                          const std::optional<std::string>& parentUuid,
                                          const std::optional<std::string>& bizcardUuid, RestCallback callback) {
    // All seven fields are sent each time. A missing optional becomes an empty string, so the
    // receiver cannot tell "not given" from "given as empty".
    RestParams params{{"uuid", uuid},
                      {"userid", mActiveNumber()},
                      {"name", name},
                      {"type", std::to_string(type)},
                      {"imagefile", image.value_or("")},
                      {"parentuuid", parentUuid.value_or("")},
                      {"bizcarduuid", bizcardUuid.value_or("")}};
    callRestfulApi(cardUrl("saveorganization"), params, "GET", false, std::move(callback));
}

// The active number is the one asking, and memberuserid is the person the card belongs to in this
// request. The parameter order of the method differs from that of the fields, and all three
// arguments are strings, so the compiler will not notice a swap.
void bizcardRestfullAPI::addOrgMember(const std::string& bizcard, const std::string& memberUserid,
                                      const std::string& orgUuid, RestCallback callback) {
    callRestfulApi(cardUrl("addorgmemberbizcard"),
                   RestParams{{"orguuid", orgUuid}, {"userid", mActiveNumber()}, {"memberuserid", memberUserid},
                              {"bizcard", bizcard}},
                   "GET", false, std::move(callback));
}

// Sends the same four fields as addOrgMember and differs only in the word of the address; a field
// added to one probably concerns the other.
void bizcardRestfullAPI::updateOrgMember(const std::string& bizcard, const std::string& memberUserid,
                                         const std::string& orgUuid, RestCallback callback) {
    callRestfulApi(cardUrl("updateorgmemberbizcard"),
                   RestParams{{"orguuid", orgUuid}, {"userid", mActiveNumber()}, {"memberuserid", memberUserid},
                              {"bizcard", bizcard}},
                   "GET", false, std::move(callback));
}

void bizcardRestfullAPI::getOrganization(const std::string& uuid, RestCallback callback) {
    callRestfulApi(cardUrl("getorganization"), RestParams{{"uuid", uuid}, {"userid", mActiveNumber()}}, "GET", false,
                   std::move(callback));
}

void bizcardRestfullAPI::getOrganizationWithGroup(const std::string& uuid, RestCallback callback) {
    callRestfulApi(cardUrl("getorganizationwithgroup"), RestParams{{"uuid", uuid}, {"userid", mActiveNumber()}}, "GET",
                   false, std::move(callback));
}

void bizcardRestfullAPI::getOrgMembers(const std::string& uuid, RestCallback callback) {
    // The organisation is keyed orguuid here, whereas getOrganization sends it as uuid. The names
    // belong to each operation and cannot be made uniform on this side alone.
    callRestfulApi(cardUrl("getorgmemberbizcards"), withUser({{"orguuid", uuid}}), "GET", false, std::move(callback));
}

// userid is the active number and updateuserid the member whose role is set. The role goes out as
// decimal text with no range check, so 2 is sent as "2" and a negative number would pass as well.
void bizcardRestfullAPI::updateOrgRole(const std::string& updateUserId, const std::string& orgUuid, int32_t orgRole,
                                       RestCallback callback) {
    callRestfulApi(cardUrl("updateorgrole"),
                   RestParams{{"orguuid", orgUuid}, {"userid", mActiveNumber()}, {"updateuserid", updateUserId},
                              {"orgrole", std::to_string(orgRole)}},
                   "GET", false, std::move(callback));
}

// ---- Card groups ------------------------------------------------------------

void bizcardRestfullAPI::getGroup(const std::string& uuid, RestCallback callback) {
    callRestfulApi(cardUrl("getgroup"), RestParams{{"uuid", uuid}, {"userid", mActiveNumber()}}, "GET", false,
                   std::move(callback));
}

// The string argument is not read; the request depends only on what withUser supplies.
void bizcardRestfullAPI::getMyGroups(const std::string& /*unused*/, RestCallback callback) {
    callRestfulApi(cardUrl("getmygroups"), withUser({}), "GET", false, std::move(callback));
}

void bizcardRestfullAPI::sendGroupMessage(const std::string& fromUserId, const std::string& toUserId,
                                          const std::string& message, RestCallback callback) {
    // The lower-case key matters: formBody copies only "Body" unencoded, so the message under
    // "body" becomes an ordinary form field and may hold any text. It also ties the call to POST,
    // as the query builder leaves out a key named "body".
    callPostApi(cardUrl("processgroupmsg"),
                RestParams{{"body", message}, {"token", mToken()}, {"fromuserid", fromUserId}, {"touserid", toUserId}},
                std::move(callback));
}

// Uses the same address as sendGroupMessage; the receiver is told apart by the field, groupuuid
// here and touserid there. In both, the sender is what the caller passes, not the active number.
void bizcardRestfullAPI::sendGroupMessageWithUUID(const std::string& fromUserId, const std::string& groupUuid,
                                                  const std::string& message, RestCallback callback) {
    callPostApi(cardUrl("processgroupmsg"),
                RestParams{{"body", message}, {"token", mToken()}, {"fromuserid", fromUserId}, {"groupuuid", groupUuid}},
                std::move(callback));
}

void bizcardRestfullAPI::updateGroupMemberStatus(const std::string& groupUuid, const std::string& memberUserId,
                                                 int32_t status, RestCallback callback) {
    // The status is passed on as a decimal number without any check of its range.
    callRestfulApi(cardUrl("updategroupmemberstatus"),
                   RestParams{{"groupuuid", groupUuid}, {"userid", mActiveNumber()}, {"memberuserid", memberUserId},
                              {"status", std::to_string(status)}},
                   "GET", false, std::move(callback));
}

void bizcardRestfullAPI::addGroupMember(const std::string& groupUuid, const std::string& memberUserId,
                                        const std::string& memberCardUuid, RestCallback callback) {
    callRestfulApi(cardUrl("addgroupmember"),
                   RestParams{{"groupuuid", groupUuid}, {"userid", mActiveNumber()}, {"memberuserid", memberUserId},
                              {"membercarduuid", memberCardUuid}},
                   "GET", false, std::move(callback));
}

// Needs no card, only the group and the member, while addGroupMember also names the member's card.
void bizcardRestfullAPI::removeGroupMember(const std::string& groupUuid, const std::string& memberUserId,
                                           RestCallback callback) {
    callRestfulApi(cardUrl("removegroupmember"),
                   RestParams{{"groupuuid", groupUuid}, {"userid", mActiveNumber()}, {"memberuserid", memberUserId}},
                   "GET", false, std::move(callback));
}

// Here the group is keyed groupuuid, but getGroup and removeGroup send it as uuid.
void bizcardRestfullAPI::getGroupAndMembers(const std::string& groupUuid, RestCallback callback) {
    callRestfulApi(cardUrl("getgroupandmembers"), RestParams{{"groupuuid", groupUuid}, {"userid", mActiveNumber()}},
                   "GET", false, std::move(callback));
}

void bizcardRestfullAPI::saveOrgGroup(const std::string& groupJson, RestCallback callback) {
    // The group text is not parsed here, so malformed JSON is not noticed before it is sent. As in
    // sendGroupMessage, "body" is a form field next to the token and user, not the whole request
    // body.
    callPostApi(cardUrl("saveorggroup"),
                RestParams{{"body", groupJson}, {"token", mToken()}, {"userid", mActiveNumber()}}, std::move(callback));
}

void bizcardRestfullAPI::removeGroup(const std::string& uuid, RestCallback callback) {
    callRestfulApi(cardUrl("removegroup"), RestParams{{"uuid", uuid}, {"userid", mActiveNumber()}}, "GET", false,
                   std::move(callback));
}

// ---- Legacy conferencing ------------------------------------------------------

void bizcardRestfullAPI::reserveConference(RestCallback callback) {
    // Sends no conference name; getConferenceInfo makes the same GET with confname added. That
    // field alone separates the two requests. The legacy and location GETs pass true as the flag
    // before the block, where the card operations pass false.
    callRestfulApi(conferenceUrl(), {}, "GET", true, std::move(callback));
}

void bizcardRestfullAPI::addConferencePariticipants(const std::string& name, const std::string& autoCallout,
                                                    const std::string& notifyList, RestCallback callback) {
    callPostApi(conferenceUrl(), formText({{"name", name}, {"autocallout", autoCallout}, {"notify", notifyList}}),
                std::move(callback));
}

// Both values go as plain fields, not as Body text, so callPutApi encodes them and marks the body
// as form data.
void bizcardRestfullAPI::addConferenceMember(const std::string& conference, const std::string& phoneNumber,
                                             RestCallback callback) {
    callPutApi(conferenceUrl(), RestParams{{"confname", conference}, {"member", phoneNumber}}, std::move(callback));
}

void bizcardRestfullAPI::expelConferenceAttendee(const std::string& conference, const std::string& attendee,
                                                 RestCallback callback) {
    callDeleteApi(conferenceUrl(), RestParams{{"confname", conference}, {"member", attendee}}, std::move(callback));
}

// Makes exactly the same request as expelConferenceAttendee, so the two have the same effect on
// the service.
void bizcardRestfullAPI::deleteConferenceAttendee(const std::string& conference, const std::string& attendee,
                                                  RestCallback callback) {
    callDeleteApi(conferenceUrl(), RestParams{{"confname", conference}, {"member", attendee}}, std::move(callback));
}

// Leaving out the member field is what makes this DELETE name the conference as a whole instead of
// one attendee.
void bizcardRestfullAPI::endConference(const std::string& conference, RestCallback callback) {
    callDeleteApi(conferenceUrl(), RestParams{{"confname", conference}}, std::move(callback));
}

void bizcardRestfullAPI::muteUnmuteConferenceAttendee(const std::string& conference, const std::string& attendee,
                                                      bool mute, RestCallback callback) {
    // The target goes in the address and the action in the body. The query is built by hand
    // because a POST turns its parameters into body text. Conference "c1" and attendee "a2" give
    // "?confname=c1&member=a2". Both values are encoded, since a raw & in a name would begin a new
    // field.
    callPostApi(conferenceUrl() + "?confname=" + url::encodeComponent(conference) +
                    "&member=" + url::encodeComponent(attendee),
                RestParams{{"Body", mute ? "action=mute" : "action=unmute"}}, std::move(callback));
}

void bizcardRestfullAPI::lockUnlockConference(const std::string& conference, bool lock, RestCallback callback) {
    // Like the mute request but without a member, so the action applies to the conference and not
    // to one attendee.
    callPostApi(conferenceUrl() + "?confname=" + url::encodeComponent(conference),
                RestParams{{"Body", lock ? "action=lock" : "action=unlock"}}, std::move(callback));
}

// The name is sent even if it is empty, so the caller should make sure it has one before asking.
void bizcardRestfullAPI::getConferenceInfo(const std::string& conference, RestCallback callback) {
    callRestfulApi(conferenceUrl(), RestParams{{"confname", conference}}, "GET", true, std::move(callback));
}

// ---- Credit -------------------------------------------------------------------

void bizcardRestfullAPI::checkAvailableCredit(RestCallback callback) {
    callRestfulApi(legacyUrl("credit"), {}, "GET", true, std::move(callback));
}

void bizcardRestfullAPI::postPaypalPaymentInfoToServer(const std::string& paymentResult, RestCallback callback) {
    // The text goes out as a ready-made body, so the result must be encoded here. Raw, any & or =
    // inside it would be taken for the start or middle of another field.
    callPostApi(legacyUrl("credit"),
                RestParams{{"Body", "payment_vendor=paypal&payment_result=" + url::encodeComponent(paymentResult)}},
                std::move(callback));
}

// ---- Location -------------------------------------------------------------------

void bizcardRestfullAPI::updateLocation(double latitude, double longitude, int32_t expires,
                                        const std::string& displayName, RestCallback callback) {
    // The token itself is a request field, and no user id is sent along with it. Coordinates go
    // through fixedSix so that they have a fixed number of decimals and no exponent.
    callRestfulApi(locationUrl("update"),
                   RestParams{{"access_token", mToken()},
                              {"latitude", fixedSix(latitude)},
                              {"longitude", fixedSix(longitude)},
                              {"expires", std::to_string(expires)},
                              {"displayname", displayName}},
                   "GET", true, std::move(callback));
}

// The token is the only field, so it alone says whose location is withdrawn.
void bizcardRestfullAPI::revokeLocation(RestCallback callback) {
    callRestfulApi(locationUrl("revoke"), RestParams{{"access_token", mToken()}}, "GET", true, std::move(callback));
}

void bizcardRestfullAPI::nearbyLocation(int32_t radius, RestCallback callback) {
    // No coordinates are sent, just the token and the radius, so the centre of the search is not
    // something the caller can choose here.
    callRestfulApi(locationUrl("nearby"), RestParams{{"access_token", mToken()}, {"radius", std::to_string(radius)}},
                   "GET", true, std::move(callback));
}

}  // namespace lumoro
