#pragma once
// The local store and the signed-in session in one shared object: the SQLite
// file "lumoro_mac.db" in the "Lumoro Phone" folder of the data folder, its
// tables, the row operations, and the session values nearly every other part
// reads.
//
// Every statement binds its values and is finalised; failures come back as
// nullopt, an empty list, 0 or false with a log line, never as an exception.
// The one connection is guarded (SqlConnection), so the main thread, the chat
// stage queue and the SIP worker thread may all call in. Row operations of
// further table families live in their own source files.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Value.h"
#include "store/DirectoryUserRecord.h"
#include "store/PushChannelLink.h"
#include "store/SecretStore.h"
#include "store/SqlConnection.h"
#include "store/UserLocation.h"
#include "store/lumBizcardContactInfo.h"
#include "store/lumMobileCodec.h"
#include "store/lumSipInfo.h"
#include "store/lumUserInfo.h"
#include "store/lumUserInfoParam.h"

namespace lumoro {

struct WindowSize {
    double width = 0;
    double height = 0;
};

class sqlBase {
public:
    inline static constexpr const char* kDatabaseFileName = "lumoro_mac.db";
    // The user-defaults key of the instant-messaging host used when the
    // service lookup gave none.
    inline static constexpr const char* kDefaultImHostKey = "default_im_host";

    // The one store of the process, made on first use (once, whichever thread
    // asks first) in the standard data folder, with the default secret store.
    static sqlBase& shareMyDdataBase();

    // A store whose database lives in `baseFolder`/"Lumoro Phone".
    sqlBase(const std::filesystem::path& baseFolder, std::shared_ptr<SecretStore> secrets);
    sqlBase(const sqlBase&) = delete;
    sqlBase& operator=(const sqlBase&) = delete;

    const std::filesystem::path& databasePath() const { return databasePath_; }
    SqlConnection& connection() { return connection_; }
    SecretStore& secrets() { return *secrets_; }

    // ---- Statements ----
    bool execSql(const std::string& sql, const SqlBinds& binds = {}) { return connection_.execSql(sql, binds); }
    void deleteSql(const std::optional<SqlQuery>& statement);
    static int32_t getCurrentTime();
    static int64_t getCurrentTimeMsg();

    // ---- Session values ----
    int32_t userid() const;
    void setUserid(int32_t id);
    void setUserId(int32_t id) { setUserid(id); }
    std::optional<std::string> mCallId() const;
    void setMCallId(std::optional<std::string> callId);
    std::optional<std::string> getCallId() const { return mCallId(); }
    std::optional<lumUserInfo> mUserInfo() const;
    void setMUserInfo(std::optional<lumUserInfo> info);
    std::shared_ptr<const DirectoryUserRecord> mDirectoryUser() const;
    void setMDirectoryUser(std::shared_ptr<const DirectoryUserRecord> user);
    std::vector<lumMobileCodec> mMobileCodecArray() const;
    void setMMobileCodecArray(std::vector<lumMobileCodec> codecs);
    bool IsHaveCallCenter() const;
    void setIsHaveCallCenter(bool value);
    bool IsRingGroup() const;
    void setIsRingGroup(bool value);
    int32_t permissionType() const;
    void setPermissionType(int32_t value);
    int32_t audio_support_p2p() const;
    void setAudio_support_p2p(int32_t value);
    int32_t is_support_p2p() const;
    void setIs_support_p2p(int32_t value);
    plat::Value org_digitmapDict() const;
    void setOrg_digitmapDict(plat::Value digitMap);
    int32_t digitmapNum() const;
    void setDigitmapNum(int32_t value);
    plat::Value secondAccountArray() const;
    void setSecondAccountArray(plat::Value accounts);
    bool IsVideoCalling() const;
    void setIsVideoCalling(bool value);
    bool IsTemporaryLogin() const;
    void setIsTemporaryLogin(bool value);
    bool mIsLogin() const;
    void setMIsLogin(bool value);
    WindowSize windowSize() const;
    void setWindowSize(WindowSize size);
    UserLocation mUserLocationInfo() const;
    void setMUserLocationInfo(UserLocation location);

    // Ends the signed-in session: the own number, the account record, the
    // login flag and every value the next account must not inherit (secondary
    // SIP accounts, call-center, ring-group, permission, peer-to-peer and
    // digit-map values, codec list, directory record, account id, flags).
    // Stored passwords are removed separately (removeUserPassword).
    void endSession();

    // ---- Push channel ----
    void setPushChannelLinks(std::shared_ptr<PushChannelLink> channel, std::shared_ptr<ServiceRootsLink> roots);
    // (Re)opens the push channel of the newest account; waits 3 s on the main
    // queue for the instant-messaging host when it is not known yet.
    void registerWebsocket();
    void closeWebsocket();

    // ---- Account rows ----
    int32_t insertUserInfoTab(const lumUserInfo& info);  // new row id or 0
    std::optional<std::vector<lumUserInfo>> searchUserInfoTab(const std::optional<SqlQuery>& statement);
    int32_t getUserInfoCount();
    std::optional<lumUserInfo> getUserInfoByPhone(const std::string& phone);
    std::optional<lumUserInfo> getUserInfoByName(const std::string& name);
    std::optional<lumUserInfo> getUserInfoByEmail(const std::string& email);
    std::optional<lumUserInfo> getUserInfoByThirdPartyID(const std::string& thirdPartyId);
    std::optional<lumUserInfo> getUserInfo(int32_t rowId);
    std::optional<lumUserInfo> getLastLoginUserInfo();
    std::optional<std::string> getLastCallNumber();
    bool saveLastCallNumber(const std::string& number);
    int32_t saveUserInfo(lumUserInfo& info);
    bool deleteUserInfo(int32_t rowId);
    bool removeUserPassword();

    // Outside-account passwords, keyed by (type, id).
    void saveThirdPartyPassword(const std::string& type, const std::string& password, const std::string& thirdPartyId);
    std::optional<std::string> getThirdPartyPassword(const std::string& type, const std::string& thirdPartyId);
    void deleteThirdPartyPassword(const std::string& type, const std::string& thirdPartyId);

    // ---- SIP rows ----
    int32_t insertSipInfoTab(const lumSipInfo& info);  // owned by the current userid
    std::optional<std::vector<lumSipInfo>> searchSipInfoTab(const std::optional<SqlQuery>& statement);
    int32_t getSipInfoCount();
    std::optional<lumSipInfo> getSipInfo();
    int32_t saveSipInfo(lumSipInfo& info);
    int32_t saveSipInfoFromDictionary(const plat::Value& reply, const std::string& name);
    bool deleteSipInfo(int32_t rowId);

    // ---- Parameter rows ----
    int32_t insertUserInfoParamTab(const std::string& type, const std::string& name, const std::string& value);
    std::optional<std::vector<lumUserInfoParam>> searchUserInfoParamTab(const std::optional<SqlQuery>& statement);

    // ---- Settings of the current account ----
    std::optional<std::string> getSetting(const std::string& name);
    bool saveSetting(const std::string& name, const std::string& value);

    // ---- Formatting and address-book helpers ----
    static std::string getPhoneNumber(const std::optional<std::string>& address);
    static std::string formateDateStringToDateOrTime(int32_t time);
    static std::string formateDateStringToDateAndTime(int32_t time);
    static std::string formateDateStringToDate(int32_t time);
    static bool isTodayMessage(int32_t time);
    static std::string formateDurationToDateAndTime(int32_t startTime, int32_t endTime);
    static std::string getCallStateImageName(int32_t historyType);
    static std::string stripePhoneNumber(const std::string& number);
    static void createQuickAccessContacts() {}
    static std::vector<lumBizcardContactInfo> getContactInfoArrayFromContactDetails(int32_t userId, int32_t bizcardId,
                                                                                   const plat::Value& contactDetails);
    // Address-book lookups: there is no address book, so they answer "no match".
    static std::optional<plat::Value> getContactDetailsByAbid(int32_t) { return std::nullopt; }
    static std::optional<plat::Value> getContactDetailsByPhoneNumber(const std::string&) { return std::nullopt; }
    static int32_t getABIDByPhoneNumber(const std::string&) { return 0; }
    static std::optional<plat::Value> getPhoneNumbersByAbid(int32_t) { return std::nullopt; }
    static std::optional<plat::Value> getBindInfoByPhoneNumber(const std::string&) { return std::nullopt; }
    static std::optional<Blob> getImageFromAddressBookByPhoneNumber(const std::string&) { return std::nullopt; }
    static std::optional<Blob> getImageFromAddressBookAbid(int32_t, bool) { return std::nullopt; }

private:
    void OpenMydabase(const std::filesystem::path& baseFolder);

    // Account-row helpers.
    std::optional<lumUserInfo> firstUserInfo(const std::string& sql, const SqlBinds& binds);
    std::vector<lumUserInfo> readUserInfos(const std::string& sql, const SqlBinds& binds);
    void fillSecrets(lumUserInfo& info);
    void storeSecrets(const lumUserInfo& info);
    void storeOrRemove(const char* kind, int32_t rowId, const std::string& secret);
    void removeAccountSecrets(int32_t rowId);

    // SIP-row helpers.
    std::vector<lumSipInfo> readSipInfos(const std::string& sql, const SqlBinds& binds);
    bool updateSipRow(const lumSipInfo& info);

    // The settings cache of the current account, loaded on first use.
    plat::Value& settingsCacheLocked();

    SqlConnection connection_;
    std::shared_ptr<SecretStore> secrets_;
    std::filesystem::path databasePath_;

    mutable std::recursive_mutex sessionMutex_;
    int32_t userid_ = 0;
    std::optional<std::string> callId_;
    std::optional<lumUserInfo> userInfo_;
    std::shared_ptr<const DirectoryUserRecord> directoryUser_;
    std::vector<lumMobileCodec> codecs_;
    bool haveCallCenter_ = false;
    bool ringGroup_ = false;
    int32_t permissionType_ = 0;
    int32_t audioSupportP2p_ = 0;
    int32_t isSupportP2p_ = 0;
    plat::Value digitMap_;
    int32_t digitmapNum_ = 0;
    plat::Value secondAccounts_;
    bool videoCalling_ = false;
    bool temporaryLogin_ = false;
    bool isLogin_ = false;
    WindowSize windowSize_;
    UserLocation location_;
    // Settings cache per account id: {name: value, name + "_id": row id}.
    std::unordered_map<int32_t, plat::Value> userSettings_;

    std::shared_ptr<PushChannelLink> pushChannel_;
    std::shared_ptr<ServiceRootsLink> serviceRoots_;
    // Delayed work holds a weak reference to this and skips when the store is gone.
    std::shared_ptr<int> lifetime_;
};

}  // namespace lumoro
