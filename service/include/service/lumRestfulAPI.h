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

class LocalFolderSet;
class FileStoreRoot;

using RestCallback = std::function<void(const plat::Value& reply, const std::optional<RestError>& error)>;
using DomainCallback = std::function<void(bool done, const std::optional<RestError>& error)>;
using UploadCallback = std::function<void(const std::string& fileName, const std::optional<RestError>& error)>;

class lumRestfulAPI {
public:
    static lumRestfulAPI& shareRestfulAPI();

    lumRestfulAPI();
    lumRestfulAPI(const lumRestfulAPI&) = delete;
    lumRestfulAPI& operator=(const lumRestfulAPI&) = delete;

    // ---- Fields ---------------------------------------------------------
    std::string mToken() const;
    void setMToken(const std::string& token);
    std::string mTokenType() const;
    void setMTokenType(const std::string& type);
    std::string mUrlRoot() const;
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
    void setFileStore(FileStoreRoot* fileStore);

    // ---- The six request kinds -------------------------------------------
    void callPostApi(const std::string& url, const RestParams& params, bool withToken, RestCallback callback);
    void callPutApi(const std::string& url, const RestParams& params, bool withToken, RestCallback callback);
    void callDeleteApi(const std::string& url, const RestParams& params, bool withToken, RestCallback callback);
    void callGetApi(const std::string& url, const RestParams& params, const std::string& method, bool authentication,
                    RestCallback callback);
    void callWebSocketPostApi(const std::string& url, const RestParams& params, bool withToken, RestCallback callback);
    void callWebSocketGetApi(const std::string& url, const RestParams& params, const std::string& method,
                             bool authentication, RestCallback callback);

    // ---- Service roots, domain lookup, token, provisioning ---------------
    void getUserDomainInfo(const std::string& identifier, RestCallback callback);
    void getUserDomainInfobyUserName(const std::string& userName, RestCallback callback);
    // Runs synchronously and calls `callback` before it returns.
    void updateUserDomainInfo(const std::string& identifier, const std::optional<plat::Value>& domainDict,
                              const DomainCallback& callback);
    void authToken(const std::string& userName, const std::string& password, RestCallback callback);
    void provisioning(RestCallback callback);
    void getContactInfoFromContactList(const std::string& userId, int64_t contactId, RestCallback callback);

    // The lookup's identifier kind: 1 e-mail, 0 service id ("788"/"799"), 2 digits only, 3 anything else.
    static int identifierType(const std::string& identifier);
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
    void uploadPbxGroupHeadImage(const std::string& fileName, const std::string& directory, const std::string& userId,
                                 int64_t groupId, UploadCallback block);
    void uploadPbxUserHeadImage(const std::string& fileName, const std::string& directory, const std::string& userId,
                                int64_t groupId, UploadCallback block);
    void listVoiceMail(RestCallback callback);
    void downloadVoiceMailFile(int64_t voicemailId, const std::string& fileName, RestCallback callback);
    void markVoiceMailRead(int64_t voicemailId, RestCallback callback);
    void deleteVoiceMail(int64_t voicemailId, RestCallback callback);

    // ---- Meetings -------------------------------------------------------
    void createMeetingKey(const std::string& desc, const std::string& priority, RestCallback callback);
    void getMeetingKeysWithCallback(RestCallback callback);
    void updateMeetingKey(const std::string& meetingKey, const std::string& desc, const std::string& priority,
                          RestCallback callback);
    void deleteMeetingKey(const std::string& meetingKey, RestCallback callback);
    void startMeeting(const std::string& meetingKey, const std::string& resolution, RestCallback callback);
    void stopMeeting(const std::string& meetingKey, RestCallback callback);
    void getJoinMeetingInfo(const std::string& meetingKey, RestCallback callback);
    void updateJoinMeetingInfo(const std::string& meetingKey, const std::string& operate, const std::string& lumoroId,
                               RestCallback callback);
    void getMeetingStatus(const std::string& meetingKey, RestCallback callback);
    void getTemporaryUserWithMeetingKey(const std::string& meetingKey, RestCallback callback);

    // ---- Documents, parameters, remote control, secondary accounts ------
    void getAllDocuments(const std::string& serviceId, RestCallback callback);
    void uploadFileWithFolder(const std::string& folder, const std::filesystem::path& file, const std::string& desc,
                              RestCallback callback);
    void getParams(const std::string& serviceId, RestCallback callback);
    void setParams(int64_t audioSupportP2p, RestCallback callback);
    void remoteControlOmbrix(const std::string& serviceId, const std::string& type, RestCallback callback);
    void getRemoteControlAccount(RestCallback callback);
    void getUserSecondaryList(const std::string& primaryId, RestCallback callback);
    void addUserSecondary(const std::string& phone, const std::string& sipAuthId, const std::string& sipPasswd,
                          const std::string& sipRealm, const std::string& host, const std::string& transport,
                          int64_t port, RestCallback callback);
    void updateUserSecondary(const std::string& primaryId, const std::string& phone, const std::string& sipAuthId,
                             const std::string& sipPasswd, const std::string& sipRealm, const std::string& host,
                             const std::string& transport, int64_t port, RestCallback callback);
    void deleteUserSecondary(const std::string& primaryId, const std::string& phone, RestCallback callback);

    // ---- Instant messaging and status service ---------------------------
    void sendWebSocketConfMessage(const std::string& senderId, const std::string& targetId, const std::string& message,
                                  RestCallback callback);
    void createWebSocketGroupUuid(RestCallback callback);
    void addMessagingGroupAdd(const std::string& title, const std::vector<std::string>& todo, RestCallback callback);
    void updateMessagingGroup(const std::string& title, const std::vector<std::string>& todo, RestCallback callback);
    void getWebSocketGroupUuid(const std::string& groupUuid, RestCallback callback);
    void getQuibUserStatus(RestCallback callback);
    void setQuibUserStatus(const std::string& status, RestCallback callback);

private:
    enum class Handler { Post, Get, GetWebSocket };

    struct Roots {
        std::string urlRoot, webRoot, downloadUrlRoot, newWebRoot, uim;
    };

    HttpRequest makeRequest(const std::string& method, const std::string& url, bool withToken,
                            double timeoutSeconds) const;
    void applyAuthentication(HttpRequest& request, bool withToken) const;
    static std::string formBody(const RestParams& params);
    static std::string queryUrl(const std::string& url, const RestParams& params);
    static void addConferenceHeader(HttpRequest& request, const RestParams& params);

    // Requests whose block waits in the table and is found again by its handler.
    void startTabled(HttpRequest request, Handler handler, RestCallback callback);
    void finished(uint64_t requestId, Handler handler, const HttpResponse& response);
    void failed(uint64_t requestId, Handler handler, const RestError& error);
    std::optional<RestCallback> takeCallback(uint64_t requestId);

    void setRootsFromRecord(const plat::Value& record);
    void startUpload(const std::string& url, const std::vector<HttpFormPart>& parts, bool token, double timeout,
                     const std::string& fileName, UploadCallback block);

    mutable std::mutex fieldsMutex_;
    std::string token_;
    std::string tokenType_;
    Roots roots_;
    const LocalFolderSet* folders_ = nullptr;
    FileStoreRoot* fileStore_ = nullptr;

    mutable std::mutex callbacksMutex_;
    std::map<uint64_t, RestCallback> mCallbackDictionary_;
    uint64_t nextRequestId_ = 1;

};

}  // namespace lumoro
