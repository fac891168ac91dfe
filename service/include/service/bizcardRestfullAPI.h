#pragma once
// The client of the business-card service and of two older interfaces that
// share its transport (the legacy API: conferencing, credit, offline messages;
// and the location API). One shared instance holds its own copy of the access
// token and the session's active number. It talks to three fixed roots
// (settings), authenticates with the built-in service account through HTTP
// basic authentication and never sends the token as an Authorization header:
// the token travels as a query pair, a path segment or a body field.
//
// Four request kinds: form POST, PUT, DELETE and GET. Every completion block
// runs at most once, on the main thread, with the parsed JSON reply (null when
// the body is not JSON) and the transport error (empty when a reply came).

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "service/RestParams.h"
#include "service/lumRestfulAPI.h"

namespace lumoro {

class bizcardRestfullAPI {
public:
    static bizcardRestfullAPI& shareMyRestfulAPI();

    bizcardRestfullAPI() = default;
    bizcardRestfullAPI(const bizcardRestfullAPI&) = delete;
    bizcardRestfullAPI& operator=(const bizcardRestfullAPI&) = delete;

    std::string mToken() const;
    void setMToken(const std::string& token);
    std::string mActiveNumber() const;
    void setMActiveNumber(const std::string& number);

    // The machine's hardware identifier.
    static std::string machineName();

    // ---- Request kinds -------------------------------------------------------
    void callPostApi(const std::string& url, const RestParams& params, RestCallback callback);
    void callPutApi(const std::string& url, const RestParams& params, RestCallback callback);
    void callDeleteApi(const std::string& url, const RestParams& params, RestCallback callback);
    void callRestfulApi(const std::string& url, const RestParams& params, const std::string& method,
                        bool authentication, RestCallback callback);

    // ---- Cards, accounts, messages ------------------------------------------
    void registerUser(const std::string& userInfo, RestCallback callback);
    void verifyRegisterUser(const std::string& userName, const std::string& verificationCode, RestCallback callback);
    void registerOrgAccount(const std::string& userInfo, RestCallback callback);
    // `fileName` is relative to the user's Documents folder.
    void saveBizcard2(const std::string& fileName, RestCallback callback);
    void saveBizcard(const std::string& bizcard, RestCallback callback);
    void saveTemplate(const std::string& templateText, RestCallback callback);
    void isBizcardExisting(const std::string& bizcard, RestCallback callback);
    void getBizcard(const std::string& bizcard, RestCallback callback);
    void deleteBizcard(const std::string& bizcard, RestCallback callback);
    void getBizcardShareRecords(const std::string& bizcard, RestCallback callback);
    void getSharedCards(RestCallback callback);
    void getReceivedCards(const std::string& unused, RestCallback callback);
    void getmybizcards(const std::string& unused, RestCallback callback);
    void updateSharedBizcardVersion(const std::string& bizcard, const std::string& toUserId, RestCallback callback);
    void generateQrcode(const std::string& type, const std::string& stringId, RestCallback callback);
    void sendBizcardRequestMsg(const std::string& unused, const std::string& displayName, const std::string& bizcard,
                               const std::string& message, RestCallback callback);
    // Sent only while an active number is held.
    void getOfflineMessage(RestCallback callback);
    // These three send nothing and never call their block.
    void shareBizcard(const std::string& userId, const std::string& method, const std::string& authentication,
                      const std::string& fileName, const std::string& toName, RestCallback callback);
    void receiveBizcard(const std::string& userId, const std::string& method, const std::string& fileName,
                        RestCallback callback);
    void saveSuggestion(const std::string& suggestion, RestCallback callback);

    // ---- Organisations ---------------------------------------------------------
    void saveOrganization(const std::string& uuid, const std::string& name, int32_t type,
                          const std::optional<std::string>& image, const std::optional<std::string>& parentUuid,
                          const std::optional<std::string>& bizcardUuid, RestCallback callback);
    void addOrgMember(const std::string& bizcard, const std::string& memberUserid, const std::string& orgUuid,
                      RestCallback callback);
    void updateOrgMember(const std::string& bizcard, const std::string& memberUserid, const std::string& orgUuid,
                         RestCallback callback);
    void getOrganization(const std::string& uuid, RestCallback callback);
    void getOrganizationWithGroup(const std::string& uuid, RestCallback callback);
    void getOrgMembers(const std::string& uuid, RestCallback callback);
    void updateOrgRole(const std::string& updateUserId, const std::string& orgUuid, int32_t orgRole,
                       RestCallback callback);

    // ---- Card groups -------------------------------------------------------------
    void getGroup(const std::string& uuid, RestCallback callback);
    void getMyGroups(const std::string& unused, RestCallback callback);
    void sendGroupMessage(const std::string& fromUserId, const std::string& toUserId, const std::string& message,
                          RestCallback callback);
    void sendGroupMessageWithUUID(const std::string& fromUserId, const std::string& groupUuid,
                                  const std::string& message, RestCallback callback);
    void updateGroupMemberStatus(const std::string& groupUuid, const std::string& memberUserId, int32_t status,
                                 RestCallback callback);
    void addGroupMember(const std::string& groupUuid, const std::string& memberUserId,
                        const std::string& memberCardUuid, RestCallback callback);
    void removeGroupMember(const std::string& groupUuid, const std::string& memberUserId, RestCallback callback);
    void getGroupAndMembers(const std::string& groupUuid, RestCallback callback);
    // `groupJson` is the group with its members as JSON text, taken at the call.
    void saveOrgGroup(const std::string& groupJson, RestCallback callback);
    void removeGroup(const std::string& uuid, RestCallback callback);

    // ---- Legacy conferencing, credit, location ------------------------------------
    void reserveConference(RestCallback callback);
    void addConferencePariticipants(const std::string& name, const std::string& autoCallout,
                                    const std::string& notifyList, RestCallback callback);
    void addConferenceMember(const std::string& conference, const std::string& phoneNumber, RestCallback callback);
    void expelConferenceAttendee(const std::string& conference, const std::string& attendee, RestCallback callback);
    void deleteConferenceAttendee(const std::string& conference, const std::string& attendee, RestCallback callback);
    void endConference(const std::string& conference, RestCallback callback);
    void muteUnmuteConferenceAttendee(const std::string& conference, const std::string& attendee, bool mute,
                                      RestCallback callback);
    void lockUnlockConference(const std::string& conference, bool lock, RestCallback callback);
    void getConferenceInfo(const std::string& conference, RestCallback callback);
    void checkAvailableCredit(RestCallback callback);
    void postPaypalPaymentInfoToServer(const std::string& paymentResult, RestCallback callback);
    void updateLocation(double latitude, double longitude, int32_t expires, const std::string& displayName,
                        RestCallback callback);
    void revokeLocation(RestCallback callback);
    void nearbyLocation(int32_t radius, RestCallback callback);

private:
    std::string cardUrl(const char* word) const;
    std::string legacyUrl(const char* resource) const;
    std::string conferenceUrl() const { return legacyUrl("conferencing"); }
    // A card-service GET with "userid" first among the given pairs.
    RestParams withUser(std::initializer_list<RestParams::Entry> entries) const;

    mutable std::mutex mutex_;
    std::string token_;
    std::string activeNumber_;
};

}  // namespace lumoro
