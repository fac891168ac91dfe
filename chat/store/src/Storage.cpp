/*
 * Opens one database per signed-in account and runs the store's reads and writes as blocks on that
 * database's queue. Opening resolves the account to a folder, swaps `queue_` under `mutex_`, then
 * queues the schema and the purge of expired messages ahead of that open's completion. Other
 * methods reach the database through `async` or `sync`, which take a copy of the current queue and
 * do nothing when the store is closed. Small preferences such as emoji and draft texts go to the
 * user defaults instead, so they work without an open database.
 */
#include "chat/store/Storage.h"

#include <algorithm>
#include <cctype>

#include "ChatSchema.h"
#include "PrivateFile.h"
#include "SearchText.h"
#include "StorageSupport.h"
#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"
#include "store/SecretStore.h"
#include "store/SettingsArchiver.h"

namespace lumoro {

using storage::onMain;

namespace {

// An account id names a folder: only plain characters, so that no id can
// reach outside the database folder.
bool isFolderName(const std::string& id) {
    // The dot and the slash are not in the set, so "..", "a/b" and "../x" all fail, as does an
    // empty id or one of 65 characters. The parameter is unsigned char because `std::isalnum` is
    // undefined for negative values.
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-' || c == '+' || c == '@';
    });
}

void runSchema(SqlConnection& db) {
    // This runs at every open, so each statement has to tolerate a database that already has its
    // tables.
    for (const char* statement : chat_schema::kStatements) db.execSql(statement);
    // SQLite keeps custom functions per connection, not in the file, so the function is registered
    // again for each newly opened one.
    if (!registerSearchText(db)) LUM_LOG_ERROR("The SQL function \"searchText\" cannot be registered");
}

// Self-destructing messages whose time passed while the program was closed
// go before anything reads them, with their media rows.
void purgeExpired(SqlConnection& db) {
    // One reading of the clock serves both deletes; with two, a message expiring in between would
    // go while its media rows stayed. At 1000, a destruct_time of 1000 is purged and 1001 is kept;
    // NULL never matches.
    const int64_t now = storage::now();
    // Media go first, because the subquery finds them through message rows that the next statement
    // deletes.
    db.execSql("delete from media where message_id in (select n_id from messages where destruct_time <= ?)", {now});
    db.execSql("delete from messages where destruct_time <= ?", {now});
}

}  // namespace

StorageSettings StorageSettings::standard() {
    StorageSettings settings;
    settings.databaseFolder = plat::folders::applicationSupport() / plat::folders::kAppFolderName / "database";
    // A callable rather than a stored id, so each check sees whoever is signed in at that moment.
    settings.accountId = [] { return ChatEngine::callId(); };
    settings.defaults = &plat::UserDefaults::standard();
    settings.dropSettingsArchive = [] { SettingsArchiver::instance().drop(); };
    settings.secrets = [] {
        // Opened at the first call and shared by later ones.
        static auto secrets = SecretStore::openDefault();
        return secrets;
    };
    return settings;
}

Storage& Storage::manager() {
    // Allocated once and never deleted, so blocks still queued at program exit do not meet a
    // destroyed object.
    static auto* shared = new Storage(StorageSettings::standard());
    return *shared;
}

std::shared_ptr<KeyValueStore> Storage::yap() { return manager().yapStore(); }
std::filesystem::path Storage::path() { return manager().folder(); }

Storage::Storage(StorageSettings settings) : settings_(std::move(settings)) { open(); }

Storage::~Storage() = default;

// Returns an empty string both for nobody signed in and for an id that cannot be a folder; callers
// treat the two alike and keep the store closed.
std::string Storage::validAccount() const {
    std::string account = settings_.accountId ? settings_.accountId() : std::string();
    if (account.empty()) return {};
    if (!isFolderName(account)) {
        LUM_LOG_ERROR("The account id \"%s\" names no folder; the chat store stays closed", account.c_str());
        return {};
    }
    return account;
}

// Asks for the account anew instead of using `account_`, and creates the folders as a side effect.
// The path is empty when there is no valid account.
std::filesystem::path Storage::folder() const {
    std::string account = validAccount();
    if (account.empty()) return {};
    auto folder = settings_.databaseFolder / account;
    ensurePrivateFolder(settings_.databaseFolder);
    ensurePrivateFolder(folder);
    return folder;
}

// Hands out a shared copy, so a caller's queue stays alive even if another thread swaps `queue_`
// right after the lock is released.
std::shared_ptr<DatabaseQueue> Storage::queue() const {
    std::lock_guard lock(mutex_);
    return queue_;
}

void Storage::open(Completion completion) { openFolder(validAccount(), std::move(completion)); }

// Also closes the store: an empty account leaves `queue` null, and that null replaces the old
// queue below. In that case the completion is not called.
void Storage::openFolder(const std::string& account, Completion completion) {
    std::shared_ptr<DatabaseQueue> queue;
    if (account.empty()) {
        LUM_LOG_INFO("No signed-in account: the chat store stays closed");
    } else {
        auto folder = settings_.databaseFolder / account;
        ensurePrivateFolder(settings_.databaseFolder);
        ensurePrivateFolder(folder);
        queue = DatabaseQueue::databaseQueueWithPath(folder / kDatabaseName);
    }
    {
        std::lock_guard lock(mutex_);
        // The key-value store belongs to one account's folder, so it is let go only when the
        // account changes; reopening the same account, as `drop` does, keeps it.
        if (account != account_) yap_.reset();
        account_ = account;
        queue_ = queue;
    }
    if (!queue) return;
    noteDatabaseName();
    queue->inDatabase([completion = std::move(completion)](SqlConnection& db) {
        // The schema comes before the purge, since in a new file the tables the purge deletes from
        // do not exist yet.
        runSchema(db);
        purgeExpired(db);
        onMain(completion);
    });
}

void Storage::deleteExpiredMessages(Completion completion) {
    async([completion = std::move(completion)](SqlConnection& db) {
        purgeExpired(db);
        onMain(completion);
    });
}

void Storage::noteDatabaseName() {
    if (!settings_.defaults) return;
    // With the name already recorded, the settings archive is left alone, so ordinary reopens do
    // not drop it.
    if (settings_.defaults->string(kDbNameKey) == kDatabaseName) return;
    // The archive goes before the name is recorded; if the program stops between the two, the next
    // open repeats the drop instead of skipping it.
    if (settings_.dropSettingsArchive) settings_.dropSettingsArchive();
    settings_.defaults->set(kDbNameKey, kDatabaseName);
    settings_.defaults->synchronize();
}

// Deletes the database files and opens an empty database for the current account. The work runs on
// the old queue, behind the blocks already waiting there. It captures `this`, so the store must
// outlive the block.
void Storage::drop(Completion completion) {
    auto current = queue();
    if (!current) return;
    current->inDatabase([this, completion = std::move(completion), path = current->path()](SqlConnection& db) mutable {
        // Closed first: a connection closing later would take the new
        // file's "-wal" with it.
        db.close();
        std::error_code ignored;
        // The three suffixes cover the database file, its write-ahead log and its shared-memory
        // index. A file that is not there is no error.
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix, ignored);
        std::string account;
        {
            // The account is copied in its own scope because `openFolder` takes `mutex_` itself.
            std::lock_guard lock(mutex_);
            account = account_;
        }
        openFolder(account, std::move(completion));
    });
}

void Storage::accountChanged(Completion completion) {
    std::string account = validAccount();
    {
        std::lock_guard lock(mutex_);
        // Nothing to do when the account is the same and is either open or signed out. The same
        // account without a queue goes on and tries to open again. The early return does not call
        // the completion.
        if (account == account_ && (queue_ || account.empty())) return;
    }
    openFolder(account, std::move(completion));
}

std::shared_ptr<KeyValueStore> Storage::yapStore() {
    std::lock_guard lock(mutex_);
    // Opened at first use and then reused. While `yap_` is null and an account is set, each call
    // tries again; holding the lock throughout keeps two callers from opening the same file twice.
    if (yap_ || account_.empty()) return yap_;
    auto folder = settings_.databaseFolder / account_;
    if (!ensurePrivateFolder(folder)) return nullptr;
    yap_ = KeyValueStore::open(folder / KeyValueStore::kFileName, settings_.secrets, account_);
    return yap_;
}

// With the store closed the step is discarded, and with it any completion it carries.
void Storage::async(DatabaseQueue::Block step) {
    if (auto current = queue()) current->inDatabase(std::move(step));
}

// For callers that need the result at once: they capture their locals by reference, so the step
// must have finished before this returns. False means the step never ran and those locals keep
// their starting values.
bool Storage::sync(const DatabaseQueue::Block& step) {
    auto current = queue();
    if (!current) return false;
    current->inDatabaseWithDealocing(step);
    return true;
}

plat::Value Storage::emoji() const {
    auto stored = settings_.defaults ? settings_.defaults->value(kEmojiKey) : plat::Value();
    // A missing value, or one of another type, reads as an empty array, so callers can iterate
    // without checking.
    return stored.is_array() ? stored : plat::Value::array();
}

void Storage::saveEmoji(const plat::Value& emoji) {
    if (emoji.is_null() || !settings_.defaults) return;
    settings_.defaults->set(kEmojiKey, emoji);
    settings_.defaults->synchronize();
}

plat::Value Storage::inputTextForPeers() const {
    auto stored = settings_.defaults ? settings_.defaults->value(kInputTextKey) : plat::Value();
    // The same rule with an object: anything else stored under the key reads as no draft texts.
    return stored.is_object() ? stored : plat::Value::object();
}

void Storage::saveInputTextForPeers(const plat::Value& texts) {
    if (texts.is_null() || !settings_.defaults) return;
    settings_.defaults->set(kInputTextKey, texts);
    settings_.defaults->synchronize();
}

// Gives nothing both when the store is closed and when no state has been saved yet.
std::optional<SVUpdateState> Storage::updateState() {
    std::optional<SVUpdateState> state;
    auto current = queue();
    if (!current) return state;
    current->inTransaction([&](SqlConnection& db, bool&) {
        db.query("select pts, qts, date, seq from update_state limit 1", {}, [&](const SqlRow& row) {
            state = SVUpdateState(row.int32(0), row.int32(1), row.int32(2), row.int32(3));
            return false;
        });
    });
    return state;
}

void Storage::saveUpdateState(const std::optional<SVUpdateState>& state) {
    // No state is stored as a default-constructed one, so a later `updateState` returns that
    // default rather than nothing.
    SVUpdateState values = state.value_or(SVUpdateState());
    async([values](SqlConnection& db) {
        // The delete keeps the table at one row, which is what the "limit 1" read relies on.
        db.execSql("delete from update_state where 1=1");
        db.execSql("insert into update_state (pts, qts, date, seq) values (?,?,?,?)",
                   {int64_t{values.pts()}, int64_t{values.qts()}, int64_t{values.date()}, int64_t{values.seq()}});
    });
}

namespace {

std::shared_ptr<TLObject> readFileInfo(SqlConnection& db, const std::string& hash) {
    std::shared_ptr<TLObject> found;
    db.query("select serialized from files where hash = ?", {hash}, [&](const SqlRow& row) {
        // The key in a log line is a number while this table's key is text, so 0 is passed in its
        // place.
        found = storage::decodeStored(row.blobView(0), "files", 0);
        return false;
    });
    return found;
}

}  // namespace

std::shared_ptr<TLObject> Storage::fileInfoByPathHash(const std::string& hash) {
    std::shared_ptr<TLObject> found;
    sync([&](SqlConnection& db) { found = readFileInfo(db, hash); });
    return found;
}

void Storage::findFileInfoByPathHash(const std::string& hash,
                                     std::function<void(bool, std::shared_ptr<TLObject>)> completion) {
    async([hash, completion = std::move(completion)](SqlConnection& db) {
        auto found = readFileInfo(db, hash);
        // The flag tells whether a record was found and decoded; it is false exactly when the
        // pointer is null.
        onMain(completion, found != nullptr, found);
    });
}

void Storage::setFileInfo(const std::shared_ptr<TLObject>& fileInfo, const std::string& hash) {
    async([fileInfo, hash](SqlConnection& db) {
        db.execSql("insert or replace into files (hash, serialized) values (?,?)",
                   {hash, storage::blobOf(fileInfo, "file record", false)});
    });
}

}  // namespace lumoro
