#include "store/sqlBase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <system_error>

#include "DatabaseFile.h"
#include "ReceivedJournal.h"
#include "RowOwner.h"
#include "Schema.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/SetAside.h"
#include "platform/core/StandardFolders.h"
#include "platform/core/UserDefaults.h"
#include "store/StoreFileCheck.h"
#include "store/StoreNotices.h"

namespace fs = std::filesystem;

namespace lumoro {
namespace {

// Percent-encodes everything but the unreserved characters, for a path
// segment or a query value.
std::string percentEncoded(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

// A new store is made, and filled with its tables, without syncs (see
// `sql_open::kUnsyncedWhileNew`): a first start no longer waits for them.
constexpr int kOpenFlags = sql_open::kReadWrite | sql_open::kCreate | sql_open::kUnsyncedWhileNew;
constexpr const char* kStoreName = "message store";

void tellReadOnly(std::string title, std::string text) {
    StoreNotices::shared().post(StoreNotice::Kind::StoreReadOnly, std::move(title), std::move(text));
}

}  // namespace

sqlBase& sqlBase::shareMyDdataBase() {
    static sqlBase* store = [] {
        auto* made = new sqlBase(plat::folders::applicationSupport(), SecretStore::openDefault());
        made->setMIsLogin(true);
        return made;
    }();
    return *store;
}

sqlBase::sqlBase(const fs::path& baseFolder, std::shared_ptr<SecretStore> secrets)
    : secrets_(std::move(secrets)), lifetime_(std::make_shared<int>(0)) {
    OpenMydabase(baseFolder);
    if (!readOnly_ && connection_.isReadOnly()) tellStoreCannotBeWritten();
    else if (!readOnly_) makeSchema();
    openReceivedJournal();
}

void sqlBase::makeSchema() {
    // One transaction for the whole schema: a fresh file is written once
    // instead of once per table, which the first start would otherwise wait for.
    const bool inTransaction = connection_.execSql("BEGIN IMMEDIATE");
    // The card templates are filled in at their fixed place in table creation.
    createSchema(connection_, [this] { insertDefaultTemplate(); });
    createMessageIndexes();
    markAsOwnFile();
    if (inTransaction && !connection_.execSql("COMMIT")) LUM_LOG_ERROR("the tables could not be committed");
    // A new file was made without syncs; what the session writes is synced.
    connection_.startSyncing();
}

// SQLite opens a file it cannot write read-only without a word; every write
// of the session would then fail.
void sqlBase::tellStoreCannotBeWritten() {
    LUM_LOG_ERROR("The store %s cannot be written (its file or folder is read-only); it is opened read-only and "
                  "opened again once it can be written", databasePath_.c_str());
    tellReadOnly("The message store cannot be written",
                 "The message store " + databasePath_.string() +
                     " cannot be written: its file or folder is read-only. What it holds is shown; received "
                     "messages are kept beside it and saved as soon as the store can be written again.");
}

// A connection SQLite opened read-only stays so; once the file takes writes
// again it is opened anew, and the tables made that could not be before.
bool sqlBase::reopenIfWritableAgain() {
    if (readOnly_ || !connection_.isReadOnly()) return false;
    const int probe = ::open(databasePath_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (probe < 0) return false;
    ::close(probe);
    // SQLite made its log and shared-memory files with the read-only file's
    // mode: left so, every write fails on them although the store takes writes.
    for (const char* beside : {"-wal", "-shm"}) {
        const std::string file = databasePath_.string() + beside;
        struct stat status {};
        if (::lstat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
            ::access(file.c_str(), W_OK) != 0)
            ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
    }
    if (!connection_.open(databasePath_, kOpenFlags) || connection_.isReadOnly()) {
        if (!connection_.isOpen()) connection_.open(databasePath_, sql_open::kReadOnly);
        return false;
    }
    LUM_LOG_INFO("The store %s can be written again; it is opened for writing", databasePath_.c_str());
    makeSchema();
    return true;
}

void sqlBase::OpenMydabase(const fs::path& baseFolder) {
    fs::path folder = (baseFolder.empty() ? plat::folders::home() : baseFolder) / plat::folders::kAppFolderName;
    std::error_code error;
    if (!fs::exists(folder, error)) {
        // Only the application's own folder is made, for the user alone; its parent must exist.
        fs::create_directory(folder, error);
        if (error) LUM_LOG_ERROR("Create folder error, %s", error.message().c_str());
    }
    // The folder of the stores is the user's alone, also when an earlier
    // version made it readable to others.
    const fs::perms othersMay = fs::perms::group_all | fs::perms::others_all;
    if (fs::is_directory(folder, error) && (fs::status(folder, error).permissions() & othersMay) != fs::perms::none)
        fs::permissions(folder, fs::perms::owner_all, error);
    databasePath_ = folder / kDatabaseFileName;
    checkBeforeOpening();
    if (readOnly_) {
        if (connection_.open(databasePath_, sql_open::kReadOnly)) return;
        readOnly_ = false;
    }
    if (connection_.open(databasePath_, kOpenFlags) || !database_file::holdsNoDatabase(databasePath_)) return;
    // A file that is no database cannot hold anything we could read back:
    // it is kept aside with its log files and the store starts anew, so the
    // session can still keep its messages, history and accounts.
    if (store_file::setDamagedAside(databasePath_, kStoreName, "it is no database SQLite can read"))
        connection_.open(databasePath_, kOpenFlags);
}

// Before the store is opened for writing (store_file::checkBeforeOpening):
// a store of a newer schema than this program writes is opened read-only.
void sqlBase::checkBeforeOpening() {
    const store_file::Checked checked = store_file::checkBeforeOpening(databasePath_, kStoreName);
    if (checked.setAside || checked.schemaVersion <= kSchemaVersion) return;
    readOnly_ = true;
    LUM_LOG_ERROR("The store %s has schema version %lld, newer than this program's %lld; it is opened read-only",
                  databasePath_.c_str(), static_cast<long long>(checked.schemaVersion),
                  static_cast<long long>(kSchemaVersion));
    tellReadOnly("The message store is opened read-only",
                 "The message store " + databasePath_.string() +
                     " was written by a newer version of Lumoro Phone. This version shows what it holds but writes "
                     "nothing into it; received messages are kept beside it until a version that knows the store "
                     "runs.");
}

// The file says it is a store of this program's schema, and which store it
// is: a log replayed into it later must carry the same identity.
void sqlBase::markAsOwnFile() {
    if (connection_.isOpen() && connection_.queryInteger("PRAGMA user_version") < kSchemaVersion)
        connection_.execSql("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    if (!connection_.isOpen() || connection_.queryInteger("PRAGMA application_id") != 0) return;
    const auto identity = static_cast<int32_t>(connection_.queryInteger("SELECT (random() >> 32) | 1"));
    connection_.execSql("PRAGMA application_id = " + std::to_string(identity));
}

void sqlBase::closeCleanly() {
    stopOpeningJournal();
    if (!connection_.isOpen()) return;
    connection_.close();
    store_file::recordCleanClose(databasePath_);
}

void sqlBase::deleteSql(const std::optional<SqlQuery>& statement) {
    if (!statement) {
        LUM_LOG_ERROR("no deleteSql action");
        return;
    }
    execSql(statement->sql, statement->binds);
}

int32_t sqlBase::getCurrentTime() {
    using namespace std::chrono;
    return static_cast<int32_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

int64_t sqlBase::getCurrentTimeMsg() {
    using namespace std::chrono;
    double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
    return static_cast<int64_t>(seconds * 1000.0);
}

// ---- Session values ----

#define LUM_SESSION_VALUE(Type, getter, setter, member) \
    Type sqlBase::getter() const {                      \
        std::lock_guard guard(sessionMutex_);           \
        return member;                                  \
    }                                                   \
    void sqlBase::setter(Type value) {                  \
        std::lock_guard guard(sessionMutex_);           \
        member = std::move(value);                      \
    }

int32_t sqlBase::userid() const {
    if (const std::optional<int32_t> scoped = RowOwner::of(*this)) return *scoped;
    std::lock_guard guard(sessionMutex_);
    return userid_;
}

bool sqlBase::isSessionOf(int32_t account) const {
    std::lock_guard guard(sessionMutex_);
    return userid_ == account && !signingOut_;
}

void sqlBase::setUserid(int32_t value) {
    if (value != 0 && signingOut()) {
        // The new session does not wait for the old one's close; the frames
        // still on their way come with their own account.
        std::shared_ptr<PushChannelLink> channel;
        {
            std::lock_guard guard(sessionMutex_);
            channel = pushChannel_;
        }
        if (channel) channel->finishClosing();
        endSignedOutAccount();
    }
    {
        std::lock_guard guard(sessionMutex_);
        userid_ = value;
    }
    // Messages kept for this account while the store refused them (before a
    // restart, say) are written once it is signed in again: at the next retry,
    // when the sign-in's window change is over (an alert shown while the
    // login window gave way to the main window was hidden with it).
    if (value != 0 && keepsMessagesOf(value)) retryKeptLater();
}
LUM_SESSION_VALUE(std::optional<std::string>, mCallId, setMCallId, callId_)
LUM_SESSION_VALUE(std::optional<lumUserInfo>, mUserInfo, setMUserInfo, userInfo_)
LUM_SESSION_VALUE(std::shared_ptr<const DirectoryUserRecord>, mDirectoryUser, setMDirectoryUser, directoryUser_)
LUM_SESSION_VALUE(std::vector<lumMobileCodec>, mMobileCodecArray, setMMobileCodecArray, codecs_)
LUM_SESSION_VALUE(bool, IsHaveCallCenter, setIsHaveCallCenter, haveCallCenter_)
LUM_SESSION_VALUE(bool, IsRingGroup, setIsRingGroup, ringGroup_)
LUM_SESSION_VALUE(int32_t, permissionType, setPermissionType, permissionType_)
LUM_SESSION_VALUE(int32_t, audio_support_p2p, setAudio_support_p2p, audioSupportP2p_)
LUM_SESSION_VALUE(int32_t, is_support_p2p, setIs_support_p2p, isSupportP2p_)
LUM_SESSION_VALUE(int32_t, audioP2PChoice, setAudioP2PChoice, audioP2PChoice_)
LUM_SESSION_VALUE(plat::Value, org_digitmapDict, setOrg_digitmapDict, digitMap_)
LUM_SESSION_VALUE(int32_t, digitmapNum, setDigitmapNum, digitmapNum_)
LUM_SESSION_VALUE(plat::Value, secondAccountArray, setSecondAccountArray, secondAccounts_)
LUM_SESSION_VALUE(bool, IsVideoCalling, setIsVideoCalling, videoCalling_)
LUM_SESSION_VALUE(bool, IsTemporaryLogin, setIsTemporaryLogin, temporaryLogin_)
LUM_SESSION_VALUE(bool, mIsLogin, setMIsLogin, isLogin_)
LUM_SESSION_VALUE(WindowSize, windowSize, setWindowSize, windowSize_)
LUM_SESSION_VALUE(UserLocation, mUserLocationInfo, setMUserLocationInfo, location_)

#undef LUM_SESSION_VALUE

void sqlBase::endSession() {
    // The socket opened with this session's token goes with it; the next
    // login opens its own. The texts on their way meanwhile are the account's.
    std::shared_ptr<PushChannelLink> channel;
    {
        std::lock_guard guard(sessionMutex_);
        channel = pushChannel_;
        signingOut_ = true;
        clearSessionValues();
    }
    if (!channel) return endSignedOutAccount();
    std::weak_ptr<int> alive = lifetime_;
    channel->closeThen([this, alive] {
        if (!alive.expired()) endSignedOutAccount();
    });
}

bool sqlBase::signingOut() const {
    std::lock_guard guard(sessionMutex_);
    return signingOut_;
}

void sqlBase::endSignedOutAccount() {
    std::lock_guard guard(sessionMutex_);
    if (!signingOut_) return;
    signingOut_ = false;
    userid_ = 0;
}

void sqlBase::clearSessionValues() {
    callId_.reset();
    userInfo_.reset();
    isLogin_ = false;
    directoryUser_.reset();
    codecs_.clear();
    haveCallCenter_ = false;
    ringGroup_ = false;
    permissionType_ = 0;
    audioSupportP2p_ = 0;
    isSupportP2p_ = 0;
    audioP2PChoice_ = -1;
    digitMap_ = plat::Value();
    digitmapNum_ = 0;
    secondAccounts_ = plat::Value();
    videoCalling_ = false;
    temporaryLogin_ = false;
}

// ---- Push channel ----

void sqlBase::setPushChannelLinks(std::shared_ptr<PushChannelLink> channel, std::shared_ptr<ServiceRootsLink> roots) {
    std::lock_guard guard(sessionMutex_);
    pushChannel_ = std::move(channel);
    serviceRoots_ = std::move(roots);
}

void sqlBase::closeWebsocket() {
    std::shared_ptr<PushChannelLink> channel;
    {
        std::lock_guard guard(sessionMutex_);
        channel = pushChannel_;
    }
    if (channel) channel->close();
}

void sqlBase::registerWebsocket() {
    closeWebsocket();
    std::shared_ptr<PushChannelLink> channel;
    std::shared_ptr<ServiceRootsLink> roots;
    int32_t account = 0;  // the session's, also while rows of another account are written
    {
        std::lock_guard guard(sessionMutex_);
        channel = pushChannel_;
        roots = serviceRoots_;
        account = userid_;
    }
    if (!channel || !roots) {
        LUM_LOG_ERROR("no push channel to open");
        return;
    }
    auto openTo = [this, channel, roots, account](const std::string& host) {
        auto newest = getLastLoginUserInfo();
        std::string url = "wss://" + host + "/lumoro/uc/im/sub/" + percentEncoded(newest ? newest->phoneNumber : "") +
                          "?token=" + percentEncoded(roots->accessToken());
        channel->open(url, account);
    };
    if (std::string host = roots->instantMessagingHost(); !host.empty()) {
        openTo(host);
        return;
    }
    std::weak_ptr<int> alive = lifetime_;
    plat::dispatchMainAfter(3.0, [alive, roots, openTo] {
        if (alive.expired()) return;
        std::string host = roots->instantMessagingHost();
        if (host.empty()) host = plat::UserDefaults::standard().string(kDefaultImHostKey);
        if (host.empty()) {
            LUM_LOG_ERROR("no instant-messaging host is known; the push channel stays closed");
            return;
        }
        openTo(host);
    });
}

}  // namespace lumoro
