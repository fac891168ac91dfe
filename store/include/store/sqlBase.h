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

#include <atomic>
#include <chrono>
#include <future>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Value.h"
#include "store/DirectoryUserRecord.h"
#include "store/MessagePageCursor.h"
#include "store/PushChannelLink.h"
#include "store/SecretStore.h"
#include "store/SqlConnection.h"
#include "store/UserLocation.h"
#include "store/lumBizcardContactInfo.h"
#include "store/lumMobileCodec.h"
#include "store/lumSipInfo.h"
#include "store/lumUserInfo.h"
#include "store/lumUserInfoParam.h"
// Messages, history, groups and cameras
#include "store/MessageLinks.h"
#include "store/ConferenceRow.h"
#include "store/lumGroupMessageRecord.h"
#include "store/lumHistoryRecord.h"
#include "store/lumMessageRecord.h"
#include "store/lumoroMessage.h"
// Business cards, templates, organisation groups, tags and share records
#include "store/CardServiceLink.h"
#include "store/lumBizcardRecord.h"
#include "store/lumBizcardTemplate.h"
#include "store/lumOrgGroup.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

class ReceivedJournal;

struct WindowSize {
    double width = 0;
    double height = 0;
};

class sqlBase {
public:
    inline static constexpr const char* kDatabaseFileName = "lumoro_mac.db";
    // The schema this program writes (`PRAGMA user_version`); a store of a
    // newer one is opened read-only.
    inline static constexpr int64_t kSchemaVersion = 1;
    // The user-defaults key of the instant-messaging host used when the
    // service lookup gave none.
    inline static constexpr const char* kDefaultImHostKey = "default_im_host";

    // The one store of the process, made on first use (once, whichever thread
    // asks first) in the standard data folder, with the default secret store.
    static sqlBase& shareMyDdataBase();

    // A store whose database lives in `baseFolder`/"Lumoro Phone".
    sqlBase(const std::filesystem::path& baseFolder, std::shared_ptr<SecretStore> secrets);
    ~sqlBase();
    sqlBase(const sqlBase&) = delete;
    sqlBase& operator=(const sqlBase&) = delete;

    const std::filesystem::path& databasePath() const { return databasePath_; }
    // The store was opened read-only (written by a newer version).
    bool isReadOnly() const { return readOnly_; }
    // At quit: closes the connection (SQLite folds its log into the file and
    // removes it) and records the clean close beside the file; every later
    // statement fails.
    void closeCleanly();
    SqlConnection& connection() { return connection_; }
    SecretStore& secrets() { return *secrets_; }

    // ---- Statements ----
    bool execSql(const std::string& sql, const SqlBinds& binds = {}) { return connection_.execSql(sql, binds); }
    void deleteSql(const std::optional<SqlQuery>& statement);
    static int32_t getCurrentTime();
    static int64_t getCurrentTimeMsg();

    // ---- Session values ----
    // The signed-in account, whose rows are read and written (while a text
    // of another account is stored by saveReceivedMessageFor, that account's
    // on the storing thread).
    int32_t userid() const;
    void setUserid(int32_t id);
    // Whether the session now is `account`'s (0: no account's) and not
    // ending: a text for any other account is stored, not shown.
    bool isSessionOf(int32_t account) const;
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
    // The peer-to-peer audio menu's item chosen this session (its place in
    // the menu), which the menu ticks; -1 before any choice.
    int32_t audioP2PChoice() const;
    void setAudioP2PChoice(int32_t item);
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
    // Stored passwords are removed separately (removeUserPassword). The push
    // channel is closed (a close frame goes to the service); the account id
    // stays until the channel is closed, so the texts the service wrote before
    // it saw the close are stored (or kept) for the account they were sent
    // to. A sign-in meanwhile (setUserid) ends that wait first; what the
    // closing socket reads later is still that account's
    // (saveReceivedMessageFor).
    void endSession();
    // Between endSession and the push channel's close.
    bool signingOut() const;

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
    // The cache takes the value at once; a value the store refuses (another
    // program's lock, a full disk) is kept and journaled with the kept
    // messages and written in its turn, so it answers true then too.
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

    // ==== Messages, summaries, drafts, group messages, call history, group
    // ==== chats, conferences, head images and cameras ====
    // The neighbours these rows call on; each may be left unset (no card
    // known, no lookup made, received cards and files not fetched).
    void setMessageLinks(std::shared_ptr<CardDirectory> cards, std::shared_ptr<MessageServiceLink> service,
                         std::shared_ptr<ReceivedFileHandler> files);
    UnsetLinks missingMessageLinks() const;

    // One-to-one messages
    int32_t insertMessagesTab(int32_t msgId, const std::optional<std::string>& localUuid,
                              const std::optional<std::string>& remoteUuid, int32_t msgType, int32_t hasRead,
                              int32_t msgState, int64_t createTime, const std::optional<std::string>& contact,
                              const std::optional<std::string>& callId, const std::optional<std::string>& content,
                              const std::optional<std::string>& attachmentName, int32_t sipResultCode,
                              const std::optional<std::string>& sipResultText);
    // Stores a received message; one the store cannot take (full disk,
    // read-only or locked file) is kept, in memory and in the journal beside
    // the store, and written when the store takes writes again: the callback
    // runs then, and the user is told both (StoreNotices). A message that
    // comes while older ones are kept waits behind them, so the order holds.
    int32_t saveReceivedMessage(const std::optional<lumoroMessage>& message, ReceiveCallback callback = nullptr);
    // The same for `account`'s rows, whoever is signed in: a pushed text its
    // socket read (one still closing after a sign-out, say).
    int32_t saveReceivedMessageFor(int32_t account, const lumoroMessage& message, ReceiveCallback callback = nullptr);
    // The received messages kept until the store takes them, of any account.
    size_t keptReceivedMessages();
    // Writes the kept messages of the signed-in account, oldest first, up to
    // the first the store refuses; while any of its messages wait this runs
    // again, kKeptRetrySeconds after it came and twice as long after each
    // refused try, kLongestKeptRetrySeconds at the most (a store that stays
    // refused, a table missing a column say, is not tried every 2 s for good;
    // room coming back is noticed within 4 s). At most kKeptWrittenPerTurn
    // are written at a time, the rest in later turns of the main loop, so a
    // long journal leaves the program answering (a quit among them). Answers
    // how many were written.
    size_t writeKeptMessages();
    static constexpr size_t kKeptWrittenPerTurn = 100;
    // A journal found at start is read this many records a turn of the main loop.
    static constexpr size_t kJournalRecordsPerTurn = 1000;
    static constexpr double kKeptRetrySeconds = 2.0;
    // How long a write waits for another process's lock while messages a
    // lock refused are kept (the busy timeout is waited once, not per try).
    static constexpr int kRetryBusyTimeoutMs = 100;
    static constexpr double kLongestKeptRetrySeconds = 4.0;
    // Whether received messages are taken now. Not while one the store refused
    // could not be journaled either, or the journal has no room left for the
    // ones still on their way (kIntakeMarginBytes): SIP MESSAGEs are answered
    // 503 then, and the push channel is closed (the service keeps what it
    // cannot push for the offline list) until the store or the journal takes
    // writes again; then the channel opens again and RECEIVED_MESSAGES_TAKEN
    // is posted on the event bus (the offline list is fetched then). Read on any thread.
    bool takesReceivedMessages() const { return takesReceived_.load(); }
    static constexpr int64_t kIntakeMarginBytes = 512 * 1024;
    // Before a quit: writes the kept messages the store takes and journals
    // those held in memory only where the journal has room; answers how many
    // are still held in memory only (a quit loses them).
    size_t keepReceivedBeforeQuit();
    // On by default. Off, a refused message is dropped as it was before the
    // keeping existed: the receive benchmark measures both.
    void setKeepsRefusedMessages(bool keeps) { keepsRefused_ = keeps; }
    int32_t saveMessages(const std::vector<lumoroMessage>& messages);
    int32_t saveSendMessage(const std::optional<std::string>& toContact, const std::optional<std::string>& localUuid,
                            const std::optional<std::string>& remoteUuid, const std::optional<std::string>& toName,
                            const std::optional<std::string>& fromContact, const std::optional<std::string>& content,
                            const std::optional<lumMessage>& messageObject, int32_t messageType);
    bool updateSendMessageState(int32_t rowId, int32_t state);
    // The current account's own messages still waiting for the service's
    // answer (state 1), oldest first.
    std::vector<lumMessageRecord> getUnansweredSendMessages();
    bool updateSendMessageStatus(int32_t rowId, int32_t sendStatus, const std::string& resultCode,
                                 const std::string& contact, const std::string& resultText);
    bool updateMessageAsRead(int32_t rowId);
    std::optional<lumMessageRecord> getMessageByID(int32_t rowId);
    std::vector<lumMessageRecord> getAllMessage();
    std::optional<lumMessageRecord> getMessageRecordByAttachment(const std::string& attachmentName);
    std::vector<lumMessageRecord> getMessageGroup(const std::string& localUuid, const std::string& remoteUuid,
                                                  int32_t currentBatch, int32_t groupSize);
    int32_t getMessageGroupMessageCount(const std::string& localUuid, const std::string& remoteUuid);
    int32_t getMessageCount();
    // Whether one of the current account's messages carries this
    // "local_msg_id" in its content (the duplicate check on receipt).
    bool hasMessageWithLocalMsgId(const std::string& localMsgId);
    // The signed-in account's newest row of that "local_msg_id"; 0 when none.
    int32_t messageIdWithLocalMsgId(const std::string& localMsgId);
    bool deleteEntireMessage(int32_t rowId);
    int32_t updateMessageSummaryTableAfterDelete(int32_t rowId);
    bool deleteMessageWithContact(const std::string& contact);
    bool deleteMessageWithLocalAndRemoteUUID(const std::string& localUuid, const std::string& remoteUuid);
    std::optional<std::vector<lumMessageRecord>> searchMessagesTab(const std::optional<SqlQuery>& statement);
    std::optional<std::vector<lumMessageRecord>> searchMessageTab(const std::optional<SqlQuery>& statement) {
        return searchMessagesTab(statement);
    }

    // Conversation summaries
    int32_t insertMessageSummaryTab(int32_t msgId, const std::optional<std::string>& localUuid,
                                    const std::optional<std::string>& remoteUuid, int32_t localMsgId,
                                    int32_t msgType, int32_t hasRead, int32_t msgState, int64_t createTime,
                                    const std::optional<std::string>& contact,
                                    const std::optional<std::string>& callId,
                                    const std::optional<std::string>& content,
                                    const std::optional<std::string>& attachmentName,
                                    const std::optional<std::string>& localName,
                                    const std::optional<std::string>& remoteName,
                                    const std::optional<std::string>& localAvatar,
                                    const std::optional<std::string>& remoteAvatar);
    std::optional<lumMessageRecord> getSummaryMessageWithLocalAndRemoteUUid(const std::string& localUuid,
                                                                            const std::string& remoteUuid);
    std::optional<std::vector<lumMessageRecord>> getSummaryMessages();
    // The `count` summaries of the latest stored times, latest first.
    std::optional<std::vector<lumMessageRecord>> getNewestSummaryMessages(int32_t count);
    std::optional<std::vector<lumMessageRecord>> getSummaryMessagesWithRemoteUUID(const std::string& remoteUuid);
    std::optional<std::vector<lumMessageRecord>> searchMessageSummaryTab(const std::optional<SqlQuery>& statement);
    bool resetSummaryHasRead(const std::string& localUuid, const std::string& remoteUuid);
    int32_t getTotalSummaryHasReadCount();
    bool deleteMessageSummaryWithLocalAndRemoteUUid(const std::string& localUuid, const std::string& remoteUuid);
    bool deleteMessageSummaryToContact(const std::string& contact);
    bool clearAllMessage();

    // Drafts
    int32_t insertMessageDraftTab(int32_t msgType, const std::string& contact,
                                  const std::optional<std::string>& content,
                                  const std::optional<std::string>& attachmentName);
    bool deleteUserDraftToContact(const std::string& contact);
    std::optional<std::vector<lumMessageDraft>> searchMessageDrafTab(const std::optional<SqlQuery>& statement);

    // Group and conference messages
    int32_t insertGroupMessagesTab(int32_t localMsgId, int32_t msgType, int32_t hasRead, int32_t msgState,
                                   int32_t createTime, const std::optional<std::string>& groupUuid,
                                   const std::optional<std::string>& senderUserId,
                                   const std::optional<std::string>& displayName,
                                   const std::optional<std::string>& content,
                                   const std::optional<std::string>& attachmentName);
    int32_t saveReceivedGroupMessage(const std::optional<lumoroMessage>& message, ReceiveCallback callback = nullptr);
    int32_t saveSendGroupMessage(const std::string& messageJson);
    std::vector<lumGroupMessageRecord> getGroupMessageBatch(const std::string& groupUuid, int32_t currentBatch,
                                                            int32_t groupSize);
    int32_t getGroupMessageCount(const std::string& groupUuid);
    std::optional<lumGroupMessageRecord> getGroupMessageByID(int32_t rowId);
    std::optional<std::vector<lumGroupMessageRecord>> searchGroupMessagesTab(const std::optional<SqlQuery>& statement);
    bool deleteGroupMessagesTab(const std::string& groupUuid);
    bool deleteEntireGroupMessage(int32_t rowId);
    // Asks the service once more for the groups whose messages wait for
    // them (a look-up failed or the program ended first); run after sign-in.
    void lookUpWaitingGroups();
    // At quit: no group look-up starts or is answered any more, and no
    // waiting message is stored; they wait for the next start.
    void stopGroupLookUps();
    // Group look-ups under way at once; more wait their turn.
    static constexpr size_t kGroupLookUpsAtOnce = 6;
    // Unread counts, one per account and group: written, read and cleared by
    // the group UUID alone (the local UUID argument is not a key), so the
    // receive path and the dialog list meet on the same row.
    int32_t insertConfMessafeSummaryTab(const std::optional<std::string>& localUuid, const std::string& confUuid,
                                        int32_t hasRead);
    int32_t getConfSummery(const std::optional<std::string>& localUuid, const std::string& confUuid);
    // The unread counts of these group chats or conferences (none: 0).
    std::map<std::string, int32_t> getConfSummeries(const std::vector<std::string>& confUuids);
    bool resetConfMessageSummaryHasRead(const std::optional<std::string>& localUuid, const std::string& confUuid);
    int32_t getTotalConfSummaryHasReadCount();
    bool deleteConfMessageSummeryWithConfUUid(const std::string& confUuid);
    bool clearAllConfMessageSummary();

    // Call history. A row the store refuses is kept and journaled with the
    // kept messages and written in its turn: the insert answers a negative
    // ticket in place of its row id, and the updates below take the ticket
    // (or a row whose update was refused, kept the same way) and reach the
    // row once it is written.
    int32_t insertHistoryTab(int32_t type, int32_t createTime, int32_t startTime, int32_t endTime,
                             const std::optional<std::string>& contact, const std::optional<std::string>& name,
                             const std::optional<std::string>& callId, const std::optional<std::string>& remoteUuid,
                             const std::optional<std::string>& localUuid);
    int32_t saveHistory(int32_t type, const std::optional<std::string>& contact, int32_t startTime, int32_t endTime,
                        const std::optional<std::string>& callId, const std::optional<std::string>& name,
                        const std::optional<std::string>& remoteUuid, const std::optional<std::string>& localUuid);
    bool updatehistoryCallType(int32_t rowId, int32_t callType);
    bool updateHistoryEndTime(int32_t rowId, int32_t endTime);
    // Marks the row's call as a video call or a voice call (column `Is_Video`).
    bool updateHistoryVideo(int32_t rowId, bool video);
    bool deleteSingleHistory(int32_t rowId);
    bool clearHistory();
    bool clearHistoryWithContact(const std::string& contact);
    std::optional<lumHistoryRecord> querySingleHistoryById(int32_t rowId);
    std::optional<lumHistoryRecord> getLastConferenceHistory(const std::string& contact);
    std::vector<lumHistoryRecord> getHistoryCursorInDetail(const std::string& contact);
    std::vector<lumHistoryRecord> getHistoryByBatch(int32_t batch, int32_t batchSize);
    int32_t getHistoryCount();
    std::optional<std::vector<lumHistoryRecord>> searchHistoryTab(const std::optional<SqlQuery>& statement);

    // Group chats and conference groups; passwords live in the secret store.
    int32_t insertGroupChatTable(const std::string& name, const std::string& groupUuid, const std::string& password,
                                 int32_t createTime, const std::string& ownerUserId);
    int32_t saveGroupChatInfo(const ConferenceRow& conference);
    std::optional<std::vector<ConferenceRow>> getGroupChatInfos();
    // The current account's group chat of that UUID, or none.
    std::optional<ConferenceRow> getGroupChatInfo(const std::string& groupUuid);
    // The current account's group chats of these UUIDs, in a few statements
    // and one read of the secrets; a UUID the store does not hold gives none.
    std::vector<ConferenceRow> getGroupChatInfos(const std::vector<std::string>& groupUuids);
    bool deleteGroupChat(const std::string& groupUuid);
    int32_t insertConferenceInfoTable(const std::string& name, const std::string& groupUuid,
                                      const std::string& password, int32_t createTime,
                                      const std::string& ownerUserId);
    int32_t saveConferenceInfo(const ConferenceRow& conference);
    std::optional<std::vector<ConferenceRow>> getConferenceInfos();
    std::optional<ConferenceRow> getConferenceInfo(const std::string& groupUuid);
    bool deleteConferenceInfo(const std::string& groupUuid);

    // Cached head images of directory users
    bool saveUserHeadImageTosql(const std::optional<Blob>& image, const std::string& imageName,
                                const std::string& userId);
    std::optional<Blob> getUserHeadImage(const std::string& userId);

    // Cameras of this machine
    int32_t insertCamera(const std::string& url, const std::string& enable, const std::string& index,
                         const std::string& onvifUrl);
    std::vector<plat::Value> findCamera(const std::string& url);
    bool updateCamera(const std::string& url, const std::string& enable);
    std::vector<plat::Value> getCameraEnableStatus();
    bool deleteCamera(const std::string& url);

    // Text utilities
    static std::optional<plat::Value> stringToDictionary(const std::string& text);
    static std::optional<std::string> DataTOjsonString(const plat::Value& value);
    // ==== end of messages, history, groups and cameras ====

    // ==== Business cards, card templates, organisation groups, tags, share
    // ==== records and the default card ====
    // The card service the default-card and received-card paths report to;
    // may be left unset (nothing is reported).
    void setCardServiceLink(std::shared_ptr<CardServiceLink> service);
    // The folder received card files are read from ("mobrik" beside the database).
    std::filesystem::path cardFolder() const;

    // Organisation groups and members
    int32_t insertOrgGroupTab(const std::optional<std::string>& uuid, const std::optional<std::string>& ownerUserId,
                              const std::optional<std::string>& orgUUID, const std::optional<std::string>& parentUUID,
                              const std::optional<std::string>& bizcardUUID, const std::optional<std::string>& name,
                              const std::optional<std::string>& type, int32_t isOwner,
                              const std::optional<std::string>& imagefile);
    int32_t insertGroupMemberTab(const std::optional<std::string>& groupUUID,
                                 const std::optional<std::string>& lumUserID,
                                 const std::optional<std::string>& bizcardUUID,
                                 const std::optional<std::string>& displayName,
                                 const std::optional<std::string>& headImage, int32_t status);
    // Update (ID set: 1 or 0) or insert (the new row id, also set on the record).
    int32_t saveOrgGroup(lumOrgGroup& group);
    bool saveGroupMember(const lumOrgGroup& group);
    std::vector<lumOrgGroup> getAllGroups();
    std::optional<lumOrgGroup> getOrgGroupByUUID(const std::string& uuid);
    bool deleteOrgGroup(const std::string& uuid);
    bool deleteGroupMember(const std::string& groupUUID, const std::string& memberUserId);
    bool updateGroupMemberStatus(const std::string& groupUUID, const std::string& memberUserId, int32_t status);
    std::optional<std::vector<lumOrgGroup>> searchOrgGroupTab(const std::optional<SqlQuery>& statement);
    std::optional<std::vector<lumGroupMember>> searchGroupMemberTab(const std::optional<SqlQuery>& statement);

    // Card templates (shared by every account)
    int32_t insertBizcardTemplateTab(int32_t templateId, int32_t templateType, int32_t templateKind,
                                     const std::optional<std::string>& name, const std::optional<std::string>& json,
                                     const std::optional<std::string>& background,
                                     const std::optional<std::string>& sample,
                                     const std::optional<std::string>& payment, int32_t updateTime);
    void insertTemplate(const lumBizcardTemplate& cardTemplate);
    // Fills the empty table from the bundle's "template.json".
    void insertDefaultTemplate();
    std::vector<lumBizcardTemplate> getBizcardTemplates();
    std::optional<lumBizcardTemplate> getTemplateByID(int32_t templateId);
    std::optional<lumBizcardTemplate> getTemplateByTemplateFilename(const std::string& filename);
    bool deleteTemplateByID(int32_t templateId);
    std::optional<std::vector<lumBizcardTemplate>> searchBizcardTemplateTab(const std::optional<SqlQuery>& statement);

    // Card rows and contact items
    int32_t insertBizCardTab(const lumBizcardRecord& card, int32_t abrecrodId, int32_t type, int32_t updateTime);
    int32_t insertBizcardContactInfoTab(int32_t bizcardId, int32_t contactType,
                                        const std::optional<std::string>& contactTypeName,
                                        const std::optional<std::string>& contactText);
    int32_t saveBizcardContactInfo(int32_t bizcardId, const std::vector<lumBizcardContactInfo>& items);
    int32_t saveMyBizcard(const lumBizcardRecord& card);
    int32_t updateBizcard(lumBizcardRecord& card);
    // An own card from values: names, company, department and "title" come from
    // the contact-details dictionary, which also gives the contact items.
    struct OwnCardValues {
        std::optional<std::string> orgUUID, uuid;
        int32_t abrecrodId = 0;
        int32_t type = 0;
        std::optional<std::string> cardType, image, headImage, qrcodeImage, bizcardTemplate, bizcardFile, userBgFile;
        plat::Value contactInfo;
        int32_t versionId = 0;
        std::optional<std::string> userId;
    };
    int32_t saveMyBizcard(const OwnCardValues& values);
    // Rewrites the card's texts and contact items; 1 or 0 of removing the old items.
    int32_t updateMyBizcard(int32_t bizcardId, const std::optional<std::string>& headImage,
                            const std::optional<std::string>& image, const std::optional<std::string>& bizcardFile,
                            const std::optional<std::string>& bizcardTemplate,
                            const std::optional<std::string>& userBgFile, int32_t versionid,
                            const std::optional<std::string>& cardType, const plat::Value& contactInfo);
    int32_t saveBizcardQrcode(int32_t bizcardId, const std::optional<std::string>& qrcode);
    int32_t upsetBizcardPhonePriority(int32_t bizcardId);
    int32_t saveBizcardPhonePriority(int32_t bizcardId, const std::string& phone);
    int32_t deleteSingleBizcard(int32_t bizcardId);
    std::optional<std::vector<lumBizcardRecord>> searchBizCardTab(const std::optional<SqlQuery>& statement);
    std::optional<std::vector<lumBizcardContactInfo>> searchBizcardContactInfoTab(
        const std::optional<SqlQuery>& statement);
    std::optional<lumBizcardRecord> getBizcardRecordById(int32_t bizcardId);
    std::optional<lumBizcardRecord> getBizcardRecordByUUID(const std::string& uuid);
    std::optional<lumBizcardRecord> getBizcardByLumUserId(const std::string& lumUserId);
    std::vector<lumBizcardRecord> getAllBizcardsByLumUserId(const std::string& lumUserId);
    std::optional<lumBizcardRecord> getBizcardRecordByFilename(const std::string& filename);
    std::optional<lumBizcardRecord> getBizcardRecordByFilenameAndType(const std::string& filename, int32_t type);
    std::vector<lumBizcardContactInfo> getBizcardContactInfoArray(int32_t bizcardId);
    std::vector<lumBizcardRecord> getMyBizcard();
    int32_t getMyBizcardCount();
    std::vector<lumBizcardRecord> getMyBizcardAndMyOrgCard();
    std::vector<lumBizcardRecord> getOtherBizcards();
    int32_t getOtherBizcardCount();
    std::vector<lumBizcardRecord> getMostRecentOtherBizcards(int32_t count);
    std::vector<lumBizcardRecord> getBizcardsByTag(const std::string& tag);

    // Received and organisation cards (file names are taken as bare names in cardFolder())
    int32_t saveReceiveBizcard(const std::string& filename);
    int32_t saveReceiveOrgBizcard(const std::string& filename, int32_t bizcardType);
    int32_t saveReceiveJoinOrgBizcard(const std::string& filename, int32_t bizcardType, const std::string& orgUUID);
    int32_t saveOrgMemberBizcard(const std::string& filename, int32_t bizcardType, const std::string& orgUUID,
                                 bool isNew);
    int32_t saveMyOrgBizcard(const lumBizcardRecord& card);
    int32_t deleteOlderCard(const std::string& filename, const std::optional<std::string>& orgUUID,
                            int32_t bizcardType);
    int32_t acceptOrgMembership(const lumBizcardRecord& card);
    std::string getDisplayNameByLumUserId(const std::string& lumUserId, const std::string& orgUUID);
    std::optional<lumBizcardRecord> getOrgBizcardRecordByOrgUUID(const std::string& orgUUID);
    std::optional<lumBizcardRecord> getOrgMemberBizcardByFilename(const std::string& filename,
                                                                 const std::string& orgUUID);
    std::vector<lumBizcardRecord> getMyOrgBizcard();
    std::vector<lumBizcardRecord> getOthersOrgBizcard();
    std::vector<lumBizcardRecord> getOrgBizcard() { return getOthersOrgBizcard(); }
    std::vector<lumBizcardRecord> getOrgInviteBizcard();
    std::vector<lumBizcardRecord> getOrgPersonalBizcardsByOrgUUID(const std::string& orgUUID);

    // Tags, favourites, follows, share and receive records
    int32_t insertBizcardTagTab(int32_t bizcardId, const std::string& tag);
    int32_t deleteBizcardTag(int32_t bizcardId, const std::string& tag);
    bool isFavorite(int32_t bizcardId);
    bool removeFavorite(int32_t bizcardId);
    int32_t setFavorite(int32_t bizcardId);  // tags the card "favorite" once; the row id, or 0
    int32_t insertBizcardSocialFollowTab(const std::optional<std::string>& bizcardUUID,
                                         const std::optional<std::string>& lumUserId,
                                         const std::optional<std::string>& pictureUri,
                                         const std::optional<std::string>& displayName,
                                         const std::optional<std::string>& socialType,
                                         const std::optional<std::string>& socialId,
                                         const std::optional<std::string>& socialUrl);
    int32_t deleteSocialFollow(const std::string& bizcardUUID, const std::optional<std::string>& socialType);
    bool isFollowed(const std::string& bizcardUUID, const std::string& socialType);
    struct ShareRecord {
        int32_t bizcardId = 0;
        std::optional<std::string> bizcardFile;
        int32_t version = 0;
        std::optional<std::string> cardImage, shareMethod;
        int32_t authentication = 0;
        std::optional<std::string> toName, toUserId, fromNumber, toNumber;
        int32_t locked = 0;
        float latitude = 0, longtitude = 0;
        std::optional<std::string> street, city, state, zipcode, country;
    };
    int32_t insertBizCardShareRecordTab(const ShareRecord& share);
    struct ReceiveRecord {
        std::optional<std::string> bizcardFile;
        int32_t version = 0;
        std::optional<std::string> cardImage, receiveMethod;
        int32_t authentication = 0;
        std::optional<std::string> fromName, fromUserId, toNumber;
        float latitude = 0, longtitude = 0;
        std::optional<std::string> street, city, state, zipcode, country;
    };
    int32_t insertBizCardReceiveRecordTab(const ReceiveRecord& receive);
    // There is no address book: nothing is made, read or merged from a card.
    static bool isBizcardInAddressBook(const lumBizcardRecord&) { return false; }
    static int32_t mergeBizcardToAddressBook(const lumBizcardRecord&) { return 0; }
    static int32_t saveBizcardToAddressBook(const lumBizcardRecord&) { return 0; }

    // Default card
    int32_t getDefaultBizcardID();
    bool saveDefaultBizcard(int32_t bizcardId);
    std::optional<lumBizcardRecord> getMyDefaultBizcard();
    // The bytes of the default card's head image, or of the bundled default
    // portrait when the card has none; the flag has no effect.
    std::optional<Blob> getImageFromMyDefaultBusinessCard(bool flag = false);
    // ==== end of business cards ====

private:
    void OpenMydabase(const std::filesystem::path& baseFolder);
    void checkBeforeOpening();
    void markAsOwnFile();
    void makeSchema();
    void tellStoreCannotBeWritten();
    // Opens the store again for writing when SQLite opened it read-only and
    // its file takes writes now; answers whether it did.
    bool reopenIfWritableAgain();

    // ---- Received messages kept until the store takes them ----
    // Received texts, and the user's own writes the store refused with them:
    // a text sent (its content in `message.messageBody`, to
    // `message.remoteContact`), one sent to a group, and a conversation read
    // (ReadMark; `own.type` 1 for a group's).
    // Also the user's local data the store refused: a setting, a call record
    // (`own.ticket` answered for it) and a later change of one.
    enum class KeptKind { OneToOne, Group, Sent, SentGroup, ReadMark, Setting, CallRecord, CallRecordChange };
    static bool isLocalWrite(KeptKind kind) {
        return kind == KeptKind::Setting || kind == KeptKind::CallRecord || kind == KeptKind::CallRecordChange;
    }
    struct OwnWrite {
        std::optional<std::string> localUuid, remoteUuid, attachment, resultText;
        int32_t type = 0, state = 1, resultCode = 1;
        int64_t createTime = 0;
        int32_t ticket = 0;  // the negative id saveSendMessage answered for it
    };
    struct KeptMessage {
        KeptKind kind = KeptKind::OneToOne;
        int32_t owner = 0;
        lumoroMessage message;
        ReceiveCallback callback;
        std::optional<int64_t> journalOffset;
        bool filesHandedOn = false;  // the file or card handler has it already
        bool readFromJournal = false;  // `message` is read from the journal when it is written
        OwnWrite own;
        // Journal records of its later states, marked written with it.
        std::vector<int64_t> laterOffsets;
        // A local write's columns, as journaled.
        plat::Value row;
        bool ofEarlierRun = false;  // read from the journal at start
    };
    static std::optional<KeptMessage> keptFromRecord(const std::string& payload);
    void openReceivedJournal();
    // The journal, once opened (waiting for its opening when under way).
    ReceivedJournal* journal();
    bool journalStillOpening() const;
    // A quit: a journal still being checked is left for the next start.
    void stopOpeningJournal();
    void takeJournal(std::unique_ptr<ReceivedJournal> opened);
    static plat::Value journalRecordOf(const KeptMessage& kept);
    // Reads the next kJournalRecordsPerTurn of the journal's records into the
    // kept messages (all of them without a main loop).
    void readJournalRecords();
    static plat::Value ownWriteRecordOf(const KeptMessage& kept);
    // Stores the message; nullopt when the store refused the write.
    std::optional<int32_t> storeReceivedMessage(const lumoroMessage& received, const ReceiveCallback& callback,
                                                bool filesHandedOn);
    std::optional<int32_t> storeKept(const KeptMessage& kept);
    // `refusedNow`: the store has just refused it (else it waits behind others).
    void keepReceived(KeptKind kind, const lumoroMessage& received, ReceiveCallback callback, bool filesHandedOn,
                      bool refusedNow);
    bool keepsMessagesOf(int32_t owner);
    // Keeps an own write behind what is kept already; answers its ticket.
    int32_t keepOwnWrite(KeptMessage kept);
    // Keeps a text sent; `behindKept`: it waits behind others, tried at once
    // after them. Answers its row when written at once, else its ticket.
    int32_t keepSent(KeptMessage kept, bool behindKept);
    int32_t insertSentGroupRow(const std::string& messageJson, int32_t sentAt);
    // A kept text deleted: dropped with its journal records (true), or, for a
    // ticket written already, `rowId` becomes its row.
    bool forgetKeptSent(int32_t& rowId);
    // A journal record of the user's own writes: a kept write (true) or a later
    // state of one already read, taken into it (false).
    bool readOwnWriteRecord(const plat::Value& document, int64_t offset);
    std::optional<int32_t> storeOwnWrite(const KeptMessage& kept);
    // Keeps a local write behind what is kept already; answers a call record's ticket.
    int32_t keepLocalWrite(KeptKind kind, plat::Value row);
    static plat::Value localWriteRecordOf(const KeptMessage& kept);
    void readLocalWriteRecord(const plat::Value& document, int64_t offset);
    std::optional<int32_t> storeLocalWrite(const KeptMessage& kept);
    // A conversation read the store refused, kept to be written in its turn
    // (not again while the kept ones are being written).
    void keepRefusedReadMark(const std::string& localUuid, const std::string& remoteUuid, bool group);
    // A kept text's new state (true), or the row its ticket was written to.
    bool updateKeptSentState(int32_t& rowId, int32_t state, std::optional<int32_t> resultCode = std::nullopt,
                             const std::optional<std::string>& resultText = std::nullopt);
    // After `seconds`, or after the current retry pause when negative.
    void retryKeptLater(double seconds = -1);
    // `journaled`: where the message that failed now went.
    void tellSavingFails(bool journaled);
    bool journalKeepsRoom();
    size_t inMemoryOnly() const;
    // Received messages are refused from now on (logged, told, the push channel closed).
    void stopTakingReceived();
    // Taken again once nothing is held in memory only and the journal has room.
    void takeReceivedAgainWhenKept();
    // The next turn of the main loop writes on.
    void continueWritingKept();
    void waitBrieflyWhileLocked(bool briefly);
    // Whether the user is told now that saving fails: not told yet, and not
    // refused by a lock held less than the busy timeout so far (the main
    // thread gives up on a lock sooner; the retry timer waits on).
    bool tellsSavingFailsNow();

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

    // The settings cache of the current account, loaded on first use (with
    // the values still kept for the store over the stored ones).
    plat::Value& settingsCacheLocked();
    // Writes the setting's row (an update, or an insert where there is none);
    // answers the row id of an insert, 0 for an update, nullopt when refused.
    std::optional<int64_t> writeSettingRow(int32_t owner, const std::string& name, const std::string& value);
    void keepSetting(int32_t owner, const std::string& name, const std::string& value);
    // A kept setting written: its value no longer stands in for the stored one.
    void settingWritten(int32_t owner, const std::string& name, int64_t rowId);
    // A setting's value kept for the store, which reads stand in for the stored one.
    struct KeptSetting {
        std::string value;
        int writes = 0;               // kept writes of it not written yet
        bool changedThisRun = false;  // newer than what the journal holds of it
    };
    std::unordered_map<int32_t, std::map<std::string, KeptSetting>> keptSettings_;  // by account and name
    // The call record's columns as journaled: row id, or 0 when refused.
    int32_t insertHistoryRow(int32_t owner, const plat::Value& row);
    // One column of a history row changed; `rowId` may be a kept row's ticket.
    bool changeHistory(int32_t rowId, const char* column, int64_t value);
    // The signed-out account's id goes once its push channel is closed.
    void endSignedOutAccount();
    void clearSessionValues();  // every session value but the account id, under the session lock

    SqlConnection connection_;
    std::shared_ptr<SecretStore> secrets_;
    std::filesystem::path databasePath_;
    bool readOnly_ = false;

    mutable std::recursive_mutex sessionMutex_;
    int32_t userid_ = 0;
    bool signingOut_ = false;
    std::optional<std::string> callId_;
    std::optional<lumUserInfo> userInfo_;
    std::shared_ptr<const DirectoryUserRecord> directoryUser_;
    std::vector<lumMobileCodec> codecs_;
    bool haveCallCenter_ = false;
    bool ringGroup_ = false;
    int32_t permissionType_ = 0;
    int32_t audioSupportP2p_ = 0;
    int32_t isSupportP2p_ = 0;
    int32_t audioP2PChoice_ = -1;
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

    std::unique_ptr<ReceivedJournal> journal_;
    // The journal being opened and checked off the main thread.
    std::future<std::unique_ptr<ReceivedJournal>> journalOpening_;
    std::atomic<bool> stopOpeningJournal_{false};
    mutable std::recursive_mutex keptMutex_;
    std::deque<KeptMessage> kept_;
    std::deque<int64_t> unreadRecords_;  // the journal's records not read yet, by offset
    size_t journalRead_ = 0;             // the journal's read so far, at the front of kept_
    bool keepsRefused_ = true;
    double retryPause_ = kKeptRetrySeconds;
    bool savingFails_ = false;
    bool retryQueued_ = false;
    bool writingKept_ = false;
    bool continueQueued_ = false;
    bool waitsBriefly_ = false;
    // Since the first refusal of the lock another process holds, while it lasts.
    std::optional<std::chrono::steady_clock::time_point> lockedSince_;
    size_t writtenSinceFailing_ = 0;
    int32_t nextTicket_ = -1;
    // The row a kept write's ticket became, else `otherwise` (keptMutex_ held).
    int32_t rowOfTicket(int32_t ticket, int32_t otherwise) const {
        const auto written = ticketRows_.find(ticket);
        return written == ticketRows_.end() ? otherwise : written->second;
    }
    std::unordered_map<int32_t, int32_t> ticketRows_;  // kept own texts and call records written since
    std::atomic<bool> takesReceived_{true};

    // ---- Messages, history, groups and cameras (private) ----
    void createMessageIndexes();
    void writeSummaryForMessage(const lumMessageRecord& message, int32_t unread, const CardFace& local,
                                const CardFace& remote);
    void finishSummaryAfterCardReply(const lumMessageRecord& message, const CardFace& local, const CardFace& remote);
    std::optional<lumMessageRecord> newestMessageOfConversation(int32_t owner, const std::string& localUuid,
                                                                const std::string& remoteUuid,
                                                                int32_t excludingRowId);
    void postUnreadChanged();
    std::vector<lumMessageRecord> readMessagePage(const SqlQuery& query, std::optional<MessagePageCursor::Key>& lastRow);
    std::string confSummaryKey() const;
    // `drained`: a waiting message stored once its group is known; it makes
    // no look-up and leaves ONUNREADCHANGED to its turn of stored messages.
    // `writeFailed` (when given) tells a message row the store refused.
    int32_t receiveGroupMessage(const lumoroMessage& message, ReceiveCallback callback, bool drained,
                                bool* writeFailed = nullptr);
    struct GroupLookUp {
        int32_t owner = 0;
        std::string groupUuid;
        std::string sender;
        size_t attempt = 0;  // the failed tries before this one
    };
    void waitForGroup(const lumoroMessage& received, const std::string& groupUuid, const std::string& sender);
    void lookUpGroup(int32_t owner, const std::string& groupUuid, const std::string& sender);
    void startQueuedLookUps();
    void askForGroup(MessageServiceLink& service, const GroupLookUp& lookUp);
    void groupAnswered(const GroupLookUp& lookUp, const plat::Value& reply, const std::optional<std::string>& error);
    void askAgain(const GroupLookUp& lookUp);
    // One turn of stored messages (those after `afterRowId`); the next turn
    // is queued to the main loop.
    void storeWaitingGroupMessages(int32_t owner, const std::string& groupUuid, int64_t afterRowId,
                                   size_t storedBefore);
    std::optional<std::vector<ConferenceRow>> readGroups(const char* table);
    std::optional<ConferenceRow> readGroup(const char* table, const std::string& groupUuid);
    // `head` ends in "IN (" and `tail` begins with ")": each slice of `keys`
    // is bound after the account id as the placeholders between them, and
    // every row goes to `onRow`.
    void queryByKeys(const std::string& head, const std::vector<std::string>& keys, const std::string& tail,
                     const std::function<bool(const SqlRow&)>& onRow);
    int32_t insertGroupRow(const char* table, const std::string& name, const std::string& groupUuid,
                           const std::string& password, int32_t createTime, const std::string& ownerUserId);
    int32_t saveGroupRow(const char* table, const ConferenceRow& conference);
    bool deleteGroupRows(const char* table, const std::string& groupUuid);
    std::string groupSecretAccount(const std::string& groupUuid) const;

    // Guarded by the connection's lock.
    MessagePageCursor messagePages_;

    mutable std::mutex linksMutex_;
    std::shared_ptr<CardDirectory> cards_;
    std::shared_ptr<MessageServiceLink> messageService_;
    std::shared_ptr<ReceivedFileHandler> fileHandler_;
    // "<account>/<group UUID>" of the group look-ups queued, under way or
    // waiting to be asked again.
    std::set<std::string> groupLookUps_;
    std::deque<GroupLookUp> queuedLookUps_;
    size_t runningLookUps_ = 0;
    bool lookUpsStopped_ = false;
    // "<local UUID>/<remote UUID>" of the card look-ups under way, and
    // whether a received message waits for one.
    std::map<std::string, bool> cardLookUps_;

    // ---- Business cards (private) ----
    std::vector<lumBizcardRecord> readBizcards(const std::string& sql, const SqlBinds& binds);
    std::optional<lumBizcardRecord> firstBizcard(const std::string& sql, const SqlBinds& binds);
    std::optional<lumBizcardRecord> readCardFile(const std::string& filename, bool acceptUtf16);
    int32_t saveMemberOrInvitationCard(const std::string& filename, int32_t bizcardType, const std::string& orgUUID);
    std::shared_ptr<CardServiceLink> cardService();
    std::mutex cardServiceMutex_;
    std::shared_ptr<CardServiceLink> cardService_;
};

}  // namespace lumoro
