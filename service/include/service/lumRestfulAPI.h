/*
 * Declares the client that carries the application's account, meeting, card, call-center and
 * conference requests, with the records and callback types they exchange. Form POSTs, GETs, JSON
 * GETs and uploads leave their completion block in a table under a numeric id, and the reply or
 * the transport error takes it out again by that id. One mutex goes with the token, the roots and
 * the neighbours, a second with the table. Operations that rely on a token, a root, the folder set
 * or the file store need it set beforehand.
 */
#pragma once
// The service's REST client: one shared instance holding the access token, the
// token type and the service roots, through which the whole application calls
// the service. Every operation composes a URL, fills an ordered parameter
// dictionary and hands both to one of six request kinds (form POST, form PUT,
// DELETE, GET, JSON POST, JSON GET). Each request ends in exactly one call of
// its completion block, on the main thread, with the parsed reply (a JSON
// object or array, else null) and the transport error (else empty). The HTTP
// status is not judged: callers read the reply's own fields.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "service/HttpClient.h"
#include "service/RestError.h"
#include "service/RestParams.h"

namespace lumoro {

// Forward declarations are enough here, since only pointers to these two types appear; a source
// file that calls through them has to include their headers.
class LocalFolderSet;
class FileStoreRoot;

using RestCallback = std::function<void(const plat::Value& reply, const std::optional<RestError>& error)>;
using DomainCallback = std::function<void(bool done, const std::optional<RestError>& error)>;
// A reply with its HTTP status, for the operations whose callers judge it
// (0 with a transport error).
using RestStatusCallback =
    std::function<void(const plat::Value& reply, long status, const std::optional<RestError>& error)>;
using UploadCallback = std::function<void(const std::string& fileName, const std::optional<RestError>& error)>;

// The fourteen fields of a web conference record, in the order the service reads them.
struct WebConferenceRecord {
    // With so many neighbouring strings, a positional initialiser that exchanges two of them, such
    // as hostAccess and guestAccess, still compiles.
    std::string userId;
    // The numbers and the flag carry initialisers, so a record declared without braces starts with
    // confId 0, recurring 0 and hasVideo false instead of indeterminate values.
    int32_t confId = 0;
    std::string confName, serverConfName, hostAccess, guestAccess, dialinNumber, groupUuid, type, password;
    int32_t recurring = 0;
    std::string recurringType, recurringDate;
    bool hasVideo = false;
};

// One member of a web conference record.
struct ConferenceMemberRecord {
    // All six are strings, so exchanging phoneNumber and email in a positional initialiser
    // compiles; assigning by member name avoids that.
    std::string groupUuid, lumoroId, displayName, headImage, phoneNumber, email;
};

// The account's location as the card requests send it.
struct CardRequestLocation {
    // Single precision: between 64 and 128 degrees neighbouring floats lie 1/131072 of a degree
    // apart, a little under a metre on the ground. No flag tells an unset location from a real one
    // at 0, 0.
    float latitude = 0, longitude = 0;
    std::string street, city, state, zipCode, countryCode;
};

// The network operations return nothing and report through their block alone, so a caller learns
// of a failure there and not at the call. The getters, the static helpers and domainFilePath
// answer directly.
class lumRestfulAPI {
public:
    // Gives a reference to an object the caller does not own. A token or root set through it
    // affects everyone else who uses the shared instance.
    static lumRestfulAPI& shareRestfulAPI();

    // Public, so a client can also be built beside the shared one; it has its own token, roots and
    // callback table, and what is set on one does not reach the other.
    lumRestfulAPI();
    // A copy would hold the same waiting blocks a second time, and a completion could then run
    // twice. The mutex members rule out copying in any case.
    lumRestfulAPI(const lumRestfulAPI&) = delete;
    lumRestfulAPI& operator=(const lumRestfulAPI&) = delete;

    // ---- Fields ---------------------------------------------------------
    std::string mToken() const;
    // The getters hand out strings by value, so a text read earlier does not follow a later
    // change; read it again to see the new token.
    void setMToken(const std::string& token);
    std::string mTokenType() const;
    void setMTokenType(const std::string& type);
    std::string mUrlRoot() const;
    // FileStoreRoot has a setter of the same name for the cloud file store's root. The two classes
    // are unrelated, so this one overrides nothing.
    void setMUrlRoot(const std::string& root);
    std::string mWebRoot() const;
    void setMWebRoot(const std::string& root);
    std::string mDownloadUrlRoot() const;
    void setMDownloadUrlRoot(const std::string& root);
    std::string mNewWebRoot() const;
    void setMNewWebRoot(const std::string& root);
    std::string mUim() const;
    void setMUim(const std::string& host);

    // Completion blocks waiting for their form POST, GET, JSON GET or upload.
    size_t pendingCallbackCount() const;

    // Neighbours the domain operations and the voicemail download rely on.
    void setLocalFolders(const LocalFolderSet* folders);
    // Folder set and file store are held as plain pointers and are not owned: whoever passes one
    // must keep it alive as long as the client may use it. Both start as null, so they are to be
    // set before the operations that rely on them.
    void setFileStore(FileStoreRoot* fileStore);

    // ---- The six request kinds -------------------------------------------
    void callPostApi(const std::string& url, const RestParams& params, bool withToken, RestCallback callback);
    // The third argument is a flag here but a text in callGetApi. A string literal such as "PUT"
    // passed in its place compiles, because a pointer converts to true.
    void callPutApi(const std::string& url, const RestParams& params, bool withToken, RestCallback callback);
    // PUT and DELETE have no Handler value, so their blocks are not among those that
    // pendingCallbackCount counts.
    void callDeleteApi(const std::string& url, const RestParams& params, bool withToken, RestCallback callback);
    // `method` and `authentication` stand side by side here, the text first; the POST, PUT and
    // DELETE kinds take only the flag.
    void callGetApi(const std::string& url, const RestParams& params, const std::string& method, bool authentication,
                    RestCallback callback);
    // Like PUT and DELETE, the JSON POST has no Handler value and does not show in
    // pendingCallbackCount.
    void callWebSocketPostApi(const std::string& url, const RestParams& params, bool withToken, RestCallback callback);
    // Takes the same arguments as callGetApi but has a Handler value of its own, which keeps the
    // two kinds of reply apart when they arrive.
    void callWebSocketGetApi(const std::string& url, const RestParams& params, const std::string& method,
                             bool authentication, RestCallback callback);
    // The JSON POST above, its completion also given the HTTP status.
    void callWebSocketPostApiWithStatus(const std::string& url, const RestParams& params, bool withToken,
                                        RestStatusCallback callback);

    // ---- Service roots, domain lookup, token, provisioning ---------------
    void getUserDomainInfo(const std::string& identifier, RestCallback callback);
    // Takes a user name, where getUserDomainInfo takes an identifier of any of the kinds that
    // identifierType tells apart.
    void getUserDomainInfobyUserName(const std::string& userName, RestCallback callback);
    // Runs synchronously and calls `callback` before it returns.
    void updateUserDomainInfo(const std::string& identifier, const std::optional<plat::Value>& domainDict,
                              const DomainCallback& callback);
    void authToken(const std::string& userName, const std::string& password, RestCallback callback);
    void provisioning(RestCallback callback);
    void getContactInfoFromContactList(const std::string& userId, int64_t contactId, RestCallback callback);

    // The lookup's identifier kind: 1 e-mail, 0 service id ("788"/"799"), 2 digits only, 3 anything else.
    static int identifierType(const std::string& identifier);
    // The card features have a stricter test, isCardEmail. The two can disagree on the same text,
    // so one cannot stand in for the other.
    static bool NSStringIsValidEmail(const std::string& text);
    // 32 lower-case hexadecimal digits of the MD5 of the text, up to its first NUL.
    static std::string stringMD5(const std::string& text);
    // The domain file of an identifier, or empty when the identifier could name
    // a path outside the folder or no folder set is known.
    std::filesystem::path domainFilePath(const std::string& identifier) const;

    // ---- Directory, phone status, codecs, head images, voicemail ---------
    void getPbxCompanyDirectory(const std::string& serviceId, RestCallback callback);
    void getPbxLumoroUserInfo(const std::string& serviceId, RestCallback callback);
    void getPbxUserPhoneStatus(const std::string& serviceId, RestCallback callback);
    void getPbxOrgPhoneStatus(const std::string& serviceId, RestCallback callback);
    void getPbxMobileCodec(const std::string& serviceId, RestCallback callback);
    void getAppVersion(const std::string& version, RestCallback callback);
    // The block receives a file name instead of a parsed reply. File name and directory are
    // separate strings, the name first, and exchanging them compiles.
    void uploadPbxGroupHeadImage(const std::string& fileName, const std::string& directory, const std::string& userId,
                                 int64_t groupId, UploadCallback block);
    // Has the same parameters as the group upload, groupId included, so calling the wrong one of
    // the two compiles.
    void uploadPbxUserHeadImage(const std::string& fileName, const std::string& directory, const std::string& userId,
                                int64_t groupId, UploadCallback block);
    void listVoiceMail(RestCallback callback);
    // Relies on the folder set, which has a kind of its own for voicemail (kVoicemail, 10), so
    // setLocalFolders has to come before the first download.
    void downloadVoiceMailFile(int64_t voicemailId, const std::string& fileName, RestCallback callback);
    void markVoiceMailRead(int64_t voicemailId, RestCallback callback);
    void deleteVoiceMail(int64_t voicemailId, RestCallback callback);

    // ---- Meetings -------------------------------------------------------
    void createMeetingKey(const std::string& desc, const std::string& priority, RestCallback callback);
    void getMeetingKeysWithCallback(RestCallback callback);
    // Neither text is optional: to change the priority alone, the caller passes the present
    // description along with it.
    void updateMeetingKey(const std::string& meetingKey, const std::string& desc, const std::string& priority,
                          RestCallback callback);
    void deleteMeetingKey(const std::string& meetingKey, RestCallback callback);
    void startMeeting(const std::string& meetingKey, const std::string& resolution, RestCallback callback);
    void stopMeeting(const std::string& meetingKey, RestCallback callback);
    // The "resolution" text of the join information is what captureSizeForResolution reads: "720p"
    // gives 1280 by 720, and a text it does not know gives 640 by 480.
    void getJoinMeetingInfo(const std::string& meetingKey, RestCallback callback);
    void updateJoinMeetingInfo(const std::string& meetingKey, const std::string& operate, const std::string& lumoroId,
                               RestCallback callback);
    // The mark kept in the user defaults can outlast its meeting, so the service's answer, and not
    // the mark, tells whether the meeting still runs.
    void getMeetingStatus(const std::string& meetingKey, RestCallback callback);
    void getTemporaryUserWithMeetingKey(const std::string& meetingKey, RestCallback callback);

    // ---- Documents, parameters, remote control, secondary accounts ------
    void getAllDocuments(const std::string& serviceId, RestCallback callback);
    // Takes one complete path, unlike the head image uploads with their separate name and
    // directory, and reports through the ordinary reply block.
    void uploadFileWithFolder(const std::string& folder, const std::filesystem::path& file, const std::string& desc,
                              RestCallback callback);
    void getParams(const std::string& serviceId, RestCallback callback);
    void setParams(int64_t audioSupportP2p, RestCallback callback);
    void remoteControlOmbrix(const std::string& serviceId, const std::string& type, RestCallback callback);
    void getRemoteControlAccount(RestCallback callback);
    void getUserSecondaryList(const std::string& primaryId, RestCallback callback);
    // No primary id is given when adding; updating and deleting need one beside the phone.
    void addUserSecondary(const std::string& phone, const std::string& sipAuthId, const std::string& sipPasswd,
                          const std::string& sipRealm, const std::string& host, const std::string& transport,
                          int64_t port, RestCallback callback);
    // Each field is a required argument, so changing only the port means passing the present
    // values of the others too. Seven strings stand in a row, and two exchanged ones compile.
    void updateUserSecondary(const std::string& primaryId, const std::string& phone, const std::string& sipAuthId,
                             const std::string& sipPasswd, const std::string& sipRealm, const std::string& host,
                             const std::string& transport, int64_t port, RestCallback callback);
    void deleteUserSecondary(const std::string& primaryId, const std::string& phone, RestCallback callback);

    // ---- Instant messaging and status service ---------------------------
    void sendWebSocketConfMessage(const std::string& senderId, const std::string& targetId, const std::string& message,
                                  RestCallback callback);
    void createWebSocketGroupUuid(RestCallback callback);
    // A reply with an HTTP error status still reaches this block as a reply without an error.
    // Callers that must notice it use the variant with the status.
    void addMessagingGroupAdd(const std::string& title, const std::vector<std::string>& todo, RestCallback callback);
    // The same request; the caller judges the status (group creation fails on a non-2xx reply).
    void addMessagingGroupAddWithStatus(const std::string& title, const std::vector<std::string>& todo,
                                        RestStatusCallback callback);
    // Takes no group id: the update goes to the one fixed group named in the settings under
    // kMessagingGroupId.
    void updateMessagingGroup(const std::string& title, const std::vector<std::string>& todo, RestCallback callback);
    void getWebSocketGroupUuid(const std::string& groupUuid, RestCallback callback);
    void getQuibUserStatus(RestCallback callback);
    void setQuibUserStatus(const std::string& status, RestCallback callback);

    // ---- Sign-up, verification, social login, binding, look-up ----------
    void requestVerifyPhone(const std::string& phone, RestCallback callback);
    // Second half of a pair: the code is the one the user got after requestVerifyPhone for the
    // same phone, so that request comes first.
    void submitVerifyPhone(const std::string& phone, const std::string& code, RestCallback callback);
    void requestVerifyEmail(const std::string& email, RestCallback callback);
    // The same order holds for e-mail: requestVerifyEmail first, then the code for that address
    // here.
    void submitVerifyEmail(const std::string& email, const std::string& code, RestCallback callback);
    void signupPhone(const std::string& phone, const std::string& password, const std::string& key,
                     RestCallback callback);
    void signupEmail(const std::string& email, const std::string& password, const std::string& key,
                     RestCallback callback);
    // No password is passed. The check code of a social sign-up is hashed over the e-mail and the
    // snsid, so a difference of one character in either gives another code.
    void signupLinkedIn(const std::string& email, const std::string& snsid, RestCallback callback);
    void signupFacebook(const std::string& email, const std::string& snsid, RestCallback callback);
    // Here the key comes before the password, the reverse of signupEmail and signupPhone. Both are
    // strings, so arguments in the sign-up order compile and arrive exchanged.
    void resetPasswordEmail(const std::string& email, const std::string& key, const std::string& password,
                            RestCallback callback);
    void resetPasswordPhone(const std::string& phone, const std::string& key, const std::string& password,
                            RestCallback callback);
    // Logging in takes a token as third argument, which the matching sign-up does not have.
    void loginLinkedIn(const std::string& email, const std::string& snsid, const std::string& token,
                       RestCallback callback);
    void loginFacebook(const std::string& email, const std::string& snsid, const std::string& token,
                       RestCallback callback);
    void bindPhone(const std::string& phone, const std::string& key, RestCallback callback);
    // `method` stands between the address and the key; bindPhone has no such argument, so a call
    // cannot be carried over by changing the name alone.
    void bindEmail(const std::string& email, const std::string& method, const std::string& key, RestCallback callback);
    void lookupUser(const std::string& query, const std::string& method, RestCallback callback);
    // MD5 of "salt:word:network:email:snsid" (settings supply salt and word).
    static std::string socialCheckCode(const std::string& network, const std::string& email, const std::string& snsid);
    // Repairs a name whose UTF-8 bytes were read as Latin-1; any other name
    // comes back unchanged.
    static std::string decodingCharacter(const std::string& text);
    // The environment is plain text and not an enumeration, so a misspelt name compiles.
    void setEnvironment(const std::string& environment);
    // The QR-code address with the mobile web prefix replaced by the API prefix.
    static std::string qrcodeAddress(const std::string& address);
    // qrcodeAddress yields the API form of an address: with "M/" and "A/" as the prefixes in the
    // settings, "M/abc" becomes "A/abc".
    void getQrcode(const std::string& address, RestCallback callback);

    // ---- Card boxes, card requests, people nearby, offline messages -----
    // Where the card requests read the account's location (empty when unset).
    void setUserLocationSource(std::function<CardRequestLocation()> source);
    void getLatestBizcardVersion(const std::string& uuid, RestCallback callback);
    void uploadBizcard(const std::string& uuid, const std::string& bizcardString, RestCallback callback);
    void getBizcardQrcode(const std::string& uuid, RestCallback callback);
    void regenerateBizcardQrcode(const std::string& uuid, RestCallback callback);
    // The caller keeps track of its own position, since each call names offset and page size
    // afresh. Both are 32-bit integers, so exchanging them compiles.
    void getMyboxList(int32_t offset, int32_t pageSize, RestCallback callback);
    void getMyboxBizcard(const std::string& uuid, RestCallback callback);
    void setMyboxDefault(const std::string& uuid, RestCallback callback);
    void setMyboxBizcardPermission(const std::string& uuid, const std::string& permission, RestCallback callback);
    // One call serves both directions: true disables the card, false lifts that again.
    void disableMyboxBizcard(const std::string& uuid, bool disabled, RestCallback callback);
    void withdrawMyboxBizcard(const std::string& uuid, RestCallback callback);
    void deleteMyboxBizcard(const std::string& uuid, RestCallback callback);
    void shareMyboxBizcard(const std::string& uuid, const std::string& method, const std::string& target,
                           RestCallback callback);
    void setBizcardPhone(const std::string& uuid, const std::string& phone, RestCallback callback);
    // Removing the phone is an operation of its own, so a caller need not pass an empty phone to
    // setBizcardPhone for it.
    void unsetBizcardPhone(const std::string& uuid, RestCallback callback);
    // The optional lets a caller say that there is no query at all, which is a different value
    // from an empty text.
    void getInboxList(int32_t offset, int32_t pageSize, const std::optional<std::string>& query,
                      RestCallback callback);
    void getInboxBrief(RestCallback callback);
    void getInboxBizcard(const std::string& uuid, RestCallback callback);
    void deleteInboxBizcard(const std::string& uuid, RestCallback callback);
    void setInboxFavorite(const std::string& uuid, RestCallback callback);
    void setInboxUnFavorite(const std::string& uuid, RestCallback callback);
    // Two optionals of the same type follow each other, the query first. To give only the holder,
    // pass std::nullopt for the query explicitly.
    void getOutboxList(int32_t offset, int32_t pageSize, const std::optional<std::string>& query,
                       const std::optional<std::string>& holdBy, RestCallback callback);
    void getOutboxHolder(RestCallback callback);
    void getOutboxBizcardHolder(const std::string& uuid, RestCallback callback);
    // Acts on one holder of one card and so needs both ids; unblocking and withdrawing take the
    // same pair in the same order.
    void blockOutboxBizcardHolder(const std::string& uuid, const std::string& userId, RestCallback callback);
    void unblockOutboxBizcardHolder(const std::string& uuid, const std::string& userId, RestCallback callback);
    void withdrawOutboxBizcardHolder(const std::string& uuid, const std::string& userId, RestCallback callback);
    // shareBizcardTo has exactly the same parameters, so only the name of the call decides between
    // asking for a card and giving one.
    void askForBizcard(const std::string& uuid, const std::string& method, const std::string& userId,
                       const std::string& name, RestCallback callback);
    void shareBizcardTo(const std::string& uuid, const std::string& method, const std::string& userId,
                        const std::string& name, RestCallback callback);
    void getBizcardRequest(RestCallback callback);
    // A request is known by a 32-bit number, a card by its uuid. Accepting needs both, denying
    // only the number.
    void acceptBizcardRequest(int32_t requestId, const std::string& bizcardUuid, RestCallback callback);
    void denyBizcardRequest(int32_t requestId, RestCallback callback);
    void importBizcard(RestCallback callback);
    // Latitude comes first, and exchanged doubles compile. Card requests take their position from
    // the source given to setUserLocationSource, not from the values passed here.
    void updateLocation(double latitude, double longitude, int32_t expires, const std::string& displayName,
                        RestCallback callback);
    void revokeLocation(RestCallback callback);
    void nearbyLocation(int32_t radius, RestCallback callback);
    void getOfflineMessage(RestCallback callback);

    // ---- Call center -------------------------------------------------------
    void getUserQueueList(const std::string& accountId, RestCallback callback);
    void getAllCallQueueProject(const std::string& accountId, RestCallback callback);
    void getQueueListWithLumoroIDAndProjectID(const std::string& accountId, const std::string& projectId,
                                              RestCallback callback);
    void ringGroupList(const std::string& accountId, RestCallback callback);
    void getAutoCallPhonesList(const std::string& accountId, RestCallback callback);
    void updateCallCenterStatus(const std::string& accountId, const std::string& status, const std::string& queueId,
                                RestCallback callback);
    // Queue id and flag are both int32_t, so exchanging them compiles. The other operations that
    // name a queue take its id as text, so a caller holding that text has to convert it.
    void changeQueueAcfpStatus(const std::string& accountId, int32_t queueId, int32_t forceAcfp, RestCallback callback);
    void addCallQueueProject(const std::string& accountId, const std::string& name, const std::string& desc,
                             RestCallback callback);
    // The project id stands last here, but second in removeCallQueueProject and createCallQueue.
    void updateCallQueueProject(const std::string& accountId, const std::string& name, const std::string& desc,
                                const std::string& projectId, RestCallback callback);
    void removeCallQueueProject(const std::string& accountId, const std::string& projectId, RestCallback callback);
    // The limits travel as text, so the compiler accepts "abc" for ringTimeout as readily as "30";
    // checking them is up to the caller.
    void createCallQueue(const std::string& accountId, const std::string& projectId, const std::string& queueName,
                         const std::string& strategy, const std::string& ringTimeout, const std::string& maxWaitUsers,
                         const std::string& maxWaitTime, const std::string& reAnswer, const std::string& record,
                         RestCallback callback);
    // The second string is the queue id, where createCallQueue has the project id. The settings
    // after it follow the same order in both.
    void updateCallQueue(const std::string& accountId, const std::string& queueId, const std::string& queueName,
                         const std::string& strategy, const std::string& ringTimeout, const std::string& maxWaitUsers,
                         const std::string& maxWaitTime, const std::string& reAnswer, const std::string& record,
                         RestCallback callback);
    void deleteCallQueue(const std::string& accountId, const std::string& queueId, RestCallback callback);
    void getQueueMembers(const std::string& accountId, const std::string& queueId, RestCallback callback);
    // `lumoroIds` is a single string for all the members and not a list, so the caller joins the
    // ids before the call.
    void addMembersToCallQueue(const std::string& accountId, const std::string& queueId, const std::string& lumoroIds,
                               RestCallback callback);
    void deleteMembersToCallQueue(const std::string& accountId, const std::string& queueId,
                                  const std::string& lumoroIds, RestCallback callback);
    void createRingGroup(const std::string& accountId, const std::string& ringName, const std::string& ringStrategy,
                         const std::string& memberList, RestCallback callback);
    // The group id is inserted in second place, which moves the name, strategy and member list one
    // position on from createRingGroup.
    void updateRingGroup(const std::string& accountId, const std::string& ringGroupId, const std::string& ringName,
                         const std::string& ringStrategy, const std::string& memberList, RestCallback callback);
    void deleteRingGroup(const std::string& accountId, const std::string& ringGroupId, RestCallback callback);
    // The phone book may be left out with std::nullopt, but the argument has no default and must
    // still be written.
    void processAutoCallStatus(const std::string& accountId, const std::string& type,
                               const std::optional<std::string>& phoneBookId, RestCallback callback);
    // Nothing is optional, so a user who changes only the phone number has the present names,
    // e-mail and acfp values passed again.
    void updateUserInfoBySelf(const std::string& accountId, const std::string& firstName, const std::string& lastName,
                              const std::string& phoneNumber, const std::string& eMail, const std::string& acfpPhone,
                              int32_t acfpFlag, RestCallback callback);
    void setVcastConferenceAttendee(const std::string& conference, const std::string& attendee, RestCallback callback);

    // ---- Conferences ------------------------------------------------------
    void reserveConference(RestCallback callback);
    void reservePCNConference(bool video, RestCallback callback);
    void addConferencePariticipants(const std::string& name, const std::string& autoCallout,
                                    const std::string& notifyList, RestCallback callback);
    void addConferenceMember(const std::string& conference, const std::string& phoneNumber, RestCallback callback);
    void getConferenceInfo(const std::string& conference, RestCallback callback);
    void endConference(const std::string& conference, RestCallback callback);
    void muteUnmuteConference(const std::string& conference, bool mute, RestCallback callback);
    void deafUndeafConference(const std::string& conference, bool deaf, RestCallback callback);
    void lockUnlockConference(const std::string& conference, bool lock, RestCallback callback);
    // `isMuted` is the member's present state.
    void muteUnmuteConferenceAttendee(const std::string& conference, const std::string& attendee, bool isMuted,
                                      RestCallback callback);
    // Expelling and deleting an attendee are separate requests with identical arguments, so the
    // name of the call alone decides which one is made.
    void expelConferenceAttendee(const std::string& conference, const std::string& attendee, RestCallback callback);
    void deleteConferenceAttendee(const std::string& conference, const std::string& attendee, RestCallback callback);
    void calloutToConferenceMember(const std::string& conference, const std::string& phone, RestCallback callback);
    // The conference is the second string here, after `number`; calloutToConferenceMember and the
    // attendee operations start with it.
    void makeCallToConfMember(const std::string& number, const std::string& conference, const std::string& dialString,
                              RestCallback callback);
    void makeCallToUser(const std::string& number, const std::string& phone, RestCallback callback);
    void webAddConference(const WebConferenceRecord& record, RestCallback callback);
    // A record has a value in each field, set or not, so begin from the conference's current
    // record: a fresh one would bring empty texts and zeros for whatever was not filled in.
    void webUpdateConference(const WebConferenceRecord& record, RestCallback callback);
    // Group, password, user is the order here, in webDeleteConferenceMember and in
    // webGetConferenceInfo. All three are strings, so a different order compiles.
    void webDeleteConference(const std::string& groupUuid, const std::string& password, const std::string& userId,
                             RestCallback callback);
    void webAddConferenceMember(const ConferenceMemberRecord& member, RestCallback callback);
    void webUpdateConferenceMember(const ConferenceMemberRecord& member, RestCallback callback);
    // Several members go as one prepared text, while webAddConferenceMember takes a typed record
    // for a single member.
    void webAddConferenceMembers(const std::string& groupUuid, const std::string& memberData, RestCallback callback);
    void webDeleteConferenceMember(const std::string& groupUuid, const std::string& password,
                                   const std::string& userId, RestCallback callback);
    void webGetConferenceInfo(const std::string& groupUuid, const std::string& password, const std::string& userId,
                              RestCallback callback);
    // The same request with its HTTP status; a reply larger than `maxReplyBytes`
    // is broken off and reported as a transport error (code CURLE_WRITE_ERROR).
    void webGetConferenceInfoWithStatus(const std::string& groupUuid, const std::string& password,
                                        const std::string& userId, size_t maxReplyBytes, RestStatusCallback callback);
    // Needs no password. The id is text here but an int32_t in WebConferenceRecord, so a confId of
    // 42 has to be passed as "42".
    void webGetConferenceInfoByConfId(const std::string& confId, const std::string& userId, RestCallback callback);
    void webResetpassword(const std::string& userId, const std::string& oldPassword, const std::string& newPassword,
                          RestCallback callback);
    // The password stands last, after the message, unlike in the other calls that take a group and
    // its password.
    void sendConfMessage(const std::string& senderId, const std::string& groupUuid, const std::string& message,
                         const std::string& password, RestCallback callback);
    void webForgetPassword(const std::string& email, RestCallback callback);

private:
    // Names the kind of a request whose block waits in the table. The same value is given to
    // startTabled and then to finished or failed, so the reply is treated as its kind requires.
    enum class Handler { Post, Get, GetWebSocket };

    // Kept in one structure so the roots can be read or replaced together; a request should not
    // combine the root of one domain with that of another.
    struct Roots {
        std::string urlRoot, webRoot, downloadUrlRoot, newWebRoot, uim;
    };

    // The token and roots are those held when the request is built, so a later change does not
    // reach a request already started. `timeoutSeconds` limits silence and not the total time:
    // with 10, a long upload that keeps moving goes on.
    HttpRequest makeRequest(const std::string& method, const std::string& url, bool withToken,
                            double timeoutSeconds) const;
    // Changes only the request it is given. The built-in service account, through HTTP basic
    // authentication, is for the case that no token is held.
    void applyAuthentication(HttpRequest& request, bool withToken) const;
    // Pairs go out in the order they were added to `params`, and a key set twice appears once, in
    // its first place with its last value.
    static std::string formBody(const RestParams& params);
    // The transport sends a URL as given, so values must be percent-encoded by the time this
    // returns: "A&B" has to become "A%26B", or the "&" would start a new pair.
    static std::string queryUrl(const std::string& url, const RestParams& params);
    // Static, so what it adds can come only from `params` and the request itself, never from the
    // token or the roots.
    static void addConferenceHeader(HttpRequest& request, const RestParams& params);

    // Requests whose block waits in the table and is found again by its handler.
    void startTabled(HttpRequest request, Handler handler, RestCallback callback);
    // Ends a tabled request whose reply arrived, whatever its HTTP status. The id leads to the
    // block and `handler` to the treatment of the body.
    void finished(uint64_t requestId, Handler handler, const HttpResponse& response);
    // The counterpart for a transport error. For one id either this or finished does the work,
    // since the block can be taken only once.
    void failed(uint64_t requestId, Handler handler, const RestError& error);
    // Removes the block while handing it over, which is what limits it to one run; an id no longer
    // in the table gives nothing. The block must run after callbacksMutex_ is released: it may
    // start another request, and locking a std::mutex again on the same thread is not allowed.
    std::optional<RestCallback> takeCallback(uint64_t requestId);

    // An unset source has to be tested for before the call, because calling an empty std::function
    // throws std::bad_function_call.
    CardRequestLocation currentLocation() const;
    // An id placed in a path has to be encoded as one segment: "a/b" must go as "a%2Fb", or the
    // slash would name another resource. The same goes for the next three builders.
    std::string myboxUrl(const std::string& uuid) const;
    std::string holderUrl(const std::string& uuid, const std::string& userId) const;
    std::string conferenceUrl(const std::string& conference) const;
    std::string conferenceMemberUrl(const std::string& conference, const std::string& member) const;
    // Applies a chosen domain record, which also names the root the cloud file store is to use,
    // hence the FileStoreRoot neighbour.
    void setRootsFromRecord(const plat::Value& record);
    // Shared by the uploads that report a file name. `fileName` is passed separately from the
    // parts because the block expects it and a parsed reply would not supply it.
    void startUpload(const std::string& url, const std::vector<HttpFormPart>& parts, bool token, double timeout,
                     const std::string& fileName, UploadCallback block);

    // Mutable so that const getters and request builders can lock it. It is not recursive: code
    // already holding it must not call a getter that locks it again.
    mutable std::mutex fieldsMutex_;
    std::string token_;
    std::string tokenType_;
    Roots roots_;
    // Supplied by the application, so it is best copied under the lock and called outside it; it
    // may itself call back into this client.
    std::function<CardRequestLocation()> locationSource_;
    // Not owned, and const because the client only asks for paths. Null means no folder set is
    // known, in which case domainFilePath answers with an empty path.
    const LocalFolderSet* folders_ = nullptr;
    FileStoreRoot* fileStore_ = nullptr;

    // Separate from fieldsMutex_, so storing or taking a block does not hold up readers of the
    // token and roots.
    mutable std::mutex callbacksMutex_;
    // Holds a block from the start of its request until takeCallback removes it, so its size is
    // the number of tabled requests still waiting.
    std::map<uint64_t, RestCallback> mCallbackDictionary_;
    // Read and advanced under callbacksMutex_ so that two threads never get the same id, which
    // would let one block displace another. Counting from 1 leaves 0 unused.
    uint64_t nextRequestId_ = 1;

};

}  // namespace lumoro
