/*
 * Opens a SQLite database, runs statements against it and reads their rows back. A statement's
 * text is looked up in the cache or prepared, its values are bound, it is stepped, and it goes
 * back to the cache when its PreparedStatement leaves scope. Opening first closes what was open,
 * then proves the file by reading its schema, and only then sets the sync level and journal mode.
 * Public calls take the connection's lock and call each other while holding it, so that lock has
 * to be re-entrant. The private steps run(), noteFailure() and errorText() take no lock and count
 * on their caller's.
 */
#include "store/SqlConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <thread>

#include "DatabaseFile.h"
#include "SqlStatementCache.h"

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "store/SqlValue.h"

namespace lumoro {
namespace {

// A statement of the connection's cache, or newly prepared; handed back to
// the cache (reset) however the operation ends.
class PreparedStatement {
public:
    // Without a connection statement_ stays null and status_ stays SQLITE_ERROR, so ok() is false
    // and callers need no null check of their own.
    PreparedStatement(sqlite3* db, SqlStatementCache& cache, const std::string& sql) : cache_(cache), sql_(sql) {
        if (!db) return;
        statement_ = cache.take(sql);
        // A cached statement was prepared successfully before it was kept, so it counts as ready
        // at once.
        if (statement_) status_ = SQLITE_OK;
        else status_ = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement_, nullptr);
    }
    ~PreparedStatement() {
        // status_ tells only how the preparing went: a statement that failed while stepping still
        // goes back, since give() resets it. One that never prepared is finalised, which SQLite
        // allows for null too.
        if (statement_ && status_ == SQLITE_OK) cache_.give(sql_, statement_);
        else sqlite3_finalize(statement_);
    }
    // A copy would hand the same statement back twice.
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    bool ok() const { return statement_ && status_ == SQLITE_OK; }
    sqlite3_stmt* get() const { return statement_; }

    bool bind(const SqlBinds& binds) {
        for (size_t index = 0; index < binds.size(); ++index) {
            // SQLite counts parameters from 1, the list from 0: binds[0] goes to position 1. A
            // value too many fails here with SQLITE_RANGE, while a parameter given no value stays
            // NULL, as give() cleared the old bindings.
            if (bindOne(static_cast<int>(index) + 1, binds[index]) != SQLITE_OK) return false;
        }
        return true;
    }

private:
    int bindOne(int position, const SqlValue& value) {
        struct Binder {
            sqlite3_stmt* statement;
            int position;
            int operator()(const AbsentText&) const {
                // The length -1 lets SQLite measure up to the terminator, and SQLITE_STATIC
                // promises that the text stays valid, so it is not copied.
                return sqlite3_bind_text(statement, position, kAbsentText, -1, SQLITE_STATIC);
            }
            int operator()(int64_t number) const { return sqlite3_bind_int64(statement, position, number); }
            int operator()(double number) const { return sqlite3_bind_double(statement, position, number); }
            int operator()(const std::string& text) const {
                // SQLITE_TRANSIENT makes SQLite copy the bytes now, so the caller's value may go
                // before the statement is stepped.
                return sqlite3_bind_text(statement, position, text.data(), static_cast<int>(text.size()),
                                         SQLITE_TRANSIENT);
            }
            int operator()(const Blob& bytes) const {
                return sqlite3_bind_blob(statement, position, bytes.data(), static_cast<int>(bytes.size()),
                                         SQLITE_TRANSIENT);
            }
            int operator()(const SqlNull&) const { return sqlite3_bind_null(statement, position); }
        };
        return std::visit(Binder{statement_, position}, value);
    }

    SqlStatementCache& cache_;
    std::string sql_;
    sqlite3_stmt* statement_ = nullptr;
    int status_ = SQLITE_ERROR;
};

}  // namespace

int SqlRow::columnCount() const { return sqlite3_column_count(statement_); }
// Ask for the type before text() or a blob is read from the same column: a conversion in between
// leaves the reported type undefined.
bool SqlRow::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
bool SqlRow::isInteger(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_INTEGER; }
// A NULL reads as 0 here; isNull() tells the two apart.
int64_t SqlRow::integer(int column) const { return sqlite3_column_int64(statement_, column); }
double SqlRow::real(int column) const { return sqlite3_column_double(statement_, column); }

std::string SqlRow::text(int column) const {
    auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (!bytes) return {};
    // The length is asked after the text, so that it counts the bytes of the UTF-8 form that
    // sqlite3_column_text has just made.
    return std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

// Keeps NULL apart from an empty text, which text() returns alike.
std::optional<std::string> SqlRow::optionalText(int column) const {
    if (isNull(column)) return std::nullopt;
    return text(column);
}

Blob SqlRow::blob(int column) const {
    auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
    if (!bytes) return {};
    return Blob(bytes, bytes + sqlite3_column_bytes(statement_, column));
}

// The view borrows SQLite's memory instead of copying as blob() does. It ends with the next step,
// the reset of the statement or a conversion of the column, so it must not leave the row callback.
std::span<const uint8_t> SqlRow::blobView(int column) const {
    auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
    if (!bytes) return {};
    return {bytes, static_cast<size_t>(sqlite3_column_bytes(statement_, column))};
}

namespace {

// A file that is missing or empty: the database this open would make.
bool holdsNothing(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // file_size fails for a missing file and for one that cannot be looked at. exists() separates
    // them: only a definite "not there" counts as nothing, and if it fails as well the file is
    // taken to hold something.
    return error ? !std::filesystem::exists(file, error) && !error : size == 0;
}

}  // namespace

SqlConnection::SqlConnection() : statements_(std::make_unique<SqlStatementCache>()) {}

SqlConnection::~SqlConnection() {
    // Statements go before the connection: sqlite3_close_v2 keeps a connection alive in the
    // background while a statement of it is left.
    statements_->clear();
    if (db_) sqlite3_close_v2(db_);
}

bool SqlConnection::open(const std::filesystem::path& file) {
    return open(file, sql_open::kReadWrite | sql_open::kCreate);
}

// The earlier connection is closed even when the new file then fails to open; after a failure db_
// is null and isOpen() is false.
bool SqlConnection::open(const std::filesystem::path& file, int flags) {
    auto guard = lock();
    close();
    // Decided before the database is opened, because once it has content holdsNothing() would say
    // no. An existing database therefore never runs unsynced through this flag.
    const bool unsynced = (flags & sql_open::kUnsyncedWhileNew) && !(flags & sql_open::kReadOnly) && holdsNothing(file);
    // This bit is for the line above only; the bits that remain are passed on to SQLite.
    flags &= ~sql_open::kUnsyncedWhileNew;
    if (flags & sql_open::kReadWrite) database_file::keepPrivate(file, flags & sql_open::kCreate);
    sqlite3* handle = nullptr;
    int status = sqlite3_open_v2(file.c_str(), &handle, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    // Set before the first statement: opening reads the schema and switches
    // the journal mode, which wait for a lock like any write.
    busyTimeoutMs_ = kBusyTimeoutMs;
    // SQLite keeps the `this` pointer for its callback, so the object must stay at its address
    // while the connection is open.
    if (handle) sqlite3_busy_handler(handle, &SqlConnection::waitWhileBusy, this);
    // SQLite opens lazily; touching the schema proves the file really is a
    // database we can use (a folder in its place fails here).
    if (status == SQLITE_OK) status = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (status == SQLITE_OK) {
        // db_ has to be set before useWriteAheadLog, whose statements run through execSql and
        // query and would fail on a null connection.
        db_ = handle;
        if (!(flags & sql_open::kReadOnly)) useWriteAheadLog(unsynced);
        return true;
    }
    LUM_LOG_ERROR("[SQLITE] Unable to open database!");
    LUM_LOG_ERROR("%s Prepare failure '%s' (%1d)", "OpenMydabase", handle ? sqlite3_errmsg(handle) : "out of memory",
                  handle ? sqlite3_errcode(handle) : status);
    // SQLite usually hands out a handle even when opening fails, to carry the error message. It is
    // closed only after the message has been logged.
    sqlite3_close_v2(handle);
    return false;
}

// A commit appends to the "-wal" file beside the database and syncs only at
// checkpoints, instead of writing a rollback journal and syncing twice per
// statement. A crash of the application loses nothing committed; a power cut
// may lose the last commits but leaves the database whole. The syncing is
// lowered before the switch: a new file is switched by a transaction of its
// own, which at the default level would sync its journal once more. An
// unsynced new file starts syncing at `startSyncing`.
void SqlConnection::useWriteAheadLog(bool unsynced) {
    execSql(unsynced ? "PRAGMA synchronous = OFF" : "PRAGMA synchronous = NORMAL");
    std::string mode;
    query("PRAGMA journal_mode = WAL", {}, [&](const SqlRow& row) {
        mode = row.text(0);
        return false;
    });
    writeAheadLog_ = mode == "wal";
    if (!writeAheadLog_) {
        LUM_LOG_WARN("[SQLITE] write-ahead log not available (journal mode \"%s\"), commits sync in full",
                     mode.c_str());
        // With a rollback journal NORMAL could damage the database in a power cut, so the level
        // goes up to FULL. An unsynced new file stays at OFF until startSyncing() makes the same
        // choice.
        if (!unsynced) execSql("PRAGMA synchronous = FULL");
    }
}

void SqlConnection::startSyncing() {
    auto guard = lock();
    if (db_) execSql(writeAheadLog_ ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL");
}

bool SqlConnection::isOpen() const {
    auto guard = lock();
    return db_ != nullptr;
}

bool SqlConnection::isReadOnly() const {
    auto guard = lock();
    // The answer is 1 for read-only, 0 for writable and -1 for an unknown database name. It also
    // reports a file that was opened for writing but could only be had for reading.
    return db_ && sqlite3_db_readonly(db_, "main") == 1;
}

void SqlConnection::close() {
    auto guard = lock();
    statements_->clear();
    if (db_) sqlite3_close_v2(db_);
    // With db_ null a second close does nothing and later statements fail through ok().
    db_ = nullptr;
}

void SqlConnection::setBusyTimeout(int milliseconds) {
    auto guard = lock();
    // The busy handler reads this value on each call, so nothing has to be registered again. The
    // next open() puts the default back.
    busyTimeoutMs_ = milliseconds;
}

// SQLite's own waits (sqlite3_busy_timeout), with the main thread's bound.
int SqlConnection::waitWhileBusy(void* connection, int tries) {
    using std::chrono::milliseconds;
    auto* self = static_cast<SqlConnection*>(connection);
    const auto now = std::chrono::steady_clock::now();
    const bool mainThread = plat::isMainThread();
    // SQLite passes 0 at the start of each new wait, which restarts the clock. If the main thread
    // was refused a short while ago it gives up at once, so that a row of statements against one
    // locked file does not stall it for the full limit each time.
    if (tries == 0) {
        self->busySince_ = now;
        if (mainThread && self->mainThreadRefused_ &&
            now - self->mainThreadRefusedAt_ < milliseconds(kMainThreadLockedPauseMs))
            return 0;
    }
    // The main thread waits for the shorter of the two limits, so a longer timeout set by a caller
    // does not reach it.
    const auto limit = milliseconds(mainThread ? std::min(self->busyTimeoutMs_, kMainThreadBusyMs) : self->busyTimeoutMs_);
    const auto waited = now - self->busySince_;
    if (waited >= limit) {
        if (mainThread) {
            self->mainThreadRefused_ = true;
            self->mainThreadRefusedAt_ = now;
        }
        // Returning 0 ends the wait, and the statement fails with SQLITE_BUSY; returning 1 makes
        // SQLite try the lock again.
        return 0;
    }
    static constexpr int kStepsMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int kLastStep = static_cast<int>(std::size(kStepsMs)) - 1;
    // The first try sleeps 1 ms, the fourth 10 ms, and from the twelfth on each sleeps 100 ms.
    const milliseconds step(kStepsMs[std::min(tries, kLastStep)]);
    // The last sleep is cut to the time left: with a limit of 40 ms and 33 ms gone, the 20 ms step
    // becomes 7 ms.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(step, limit - waited));
    return 1;
}

// Two marks taken on the same connection differ when the database changed between them. Both
// halves are needed: the total counts rows written by this connection, and data_version moves only
// when another connection commits.
SqlConnection::ChangeMark SqlConnection::changeMark() const {
    auto guard = lock();
    ChangeMark mark;
    if (!db_) return mark;
    mark.own = sqlite3_total_changes64(db_);
    PreparedStatement version(db_, *statements_, "PRAGMA data_version");
    if (version.ok() && sqlite3_step(version.get()) == SQLITE_ROW) mark.others = sqlite3_column_int64(version.get(), 0);
    return mark;
}

std::string SqlConnection::errorText() const { return db_ ? sqlite3_errmsg(db_) : "no database connection"; }

void SqlConnection::noteFailure() {
    // The mask keeps the primary code: an extended 517 (SQLITE_BUSY_SNAPSHOT) becomes 5,
    // SQLITE_BUSY. A later success does not clear the recorded failure, and failures of query()
    // and savePointStep() are not recorded here.
    lastFailureCode_ = db_ ? (sqlite3_errcode(db_) & 0xff) : SQLITE_CANTOPEN;
    lastFailureText_ = errorText();
}

int SqlConnection::lastFailureCode() const {
    auto guard = lock();
    return lastFailureCode_;
}

std::string SqlConnection::lastFailureText() const {
    auto guard = lock();
    return lastFailureText_;
}

std::optional<int> SqlConnection::run(const std::string& sql, const SqlBinds& binds) {
    PreparedStatement statement(db_, *statements_, sql);
    if (!statement.ok() || !statement.bind(binds)) return std::nullopt;
    // One step is enough for a statement that writes. One that returns rows counts as successful
    // at its first row, and the rest is dropped.
    int status = sqlite3_step(statement.get());
    if (status != SQLITE_DONE && status != SQLITE_ROW) return std::nullopt;
    return sqlite3_changes(db_);
}

std::optional<int> SqlConnection::execSqlChanges(const std::string& sql, const SqlBinds& binds) {
    // Held until the error has been noted, since another thread's statement on this connection
    // would replace the message.
    auto guard = lock();
    auto changed = run(sql, binds);
    if (!changed) {
        noteFailure();
        LUM_LOG_ERROR("DB operation failure! Error message: %s", errorText().c_str());
        return std::nullopt;
    }
    LUM_LOG_DEBUG("DB oparation successful, Affected row: %d.", *changed);
    return changed;
}

bool SqlConnection::execSql(const std::string& sql, const SqlBinds& binds) {
    // A statement that ran but changed no row is a success too.
    return execSqlChanges(sql, binds).has_value();
}

int64_t SqlConnection::insert(const std::string& sql, const SqlBinds& binds) {
    // The lock spans the insert and the question for its row id; otherwise another thread's insert
    // could supply the id. A failure returns 0.
    auto guard = lock();
    if (!execSql(sql, binds)) return 0;
    return sqlite3_last_insert_rowid(db_);
}

bool SqlConnection::query(const std::string& sql, const SqlBinds& binds,
                          const std::function<bool(const SqlRow&)>& onRow, bool logFailure) {
    auto guard = lock();
    PreparedStatement statement(db_, *statements_, sql);
    if (!statement.ok() || !statement.bind(binds)) {
        if (logFailure) LUM_LOG_ERROR("DB operation failure! Error message: %s", errorText().c_str());
        return false;
    }
    // One SqlRow serves the whole loop, as it reads whatever row the statement stands on. The
    // callback must copy what it wants to keep.
    SqlRow row(statement.get());
    int status;
    while ((status = sqlite3_step(statement.get())) == SQLITE_ROW) {
        // The callback ends the reading early by returning false, which is still a success. It
        // runs with the lock held and may run statements of its own, even with the same text,
        // because this one is out of the cache meanwhile.
        if (!onRow(row)) return true;
    }
    // An error can come after some rows, so the callback may already have seen part of the result
    // when this returns false.
    if (status != SQLITE_DONE) {
        if (logFailure) LUM_LOG_ERROR("DB operation failure! Error message: %s", errorText().c_str());
        return false;
    }
    return true;
}

// No row, a NULL and a failed query all give 0, so use it where 0 is a fitting answer for each of
// them.
int64_t SqlConnection::queryInteger(const std::string& sql, const SqlBinds& binds) {
    int64_t result = 0;
    query(sql, binds, [&](const SqlRow& row) {
        result = row.integer(0);
        return false;
    });
    return result;
}

// Strings come back bare, without JSON quotes, and booleans as "1" or "0". Null, arrays and
// objects have no text form here and give nothing.
std::optional<std::string> textFromValue(const plat::Value& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer() || value.is_number_unsigned()) return plat::writeJson(value);
    if (value.is_number_float()) return plat::writeJson(value);
    if (value.is_boolean()) return std::string(value.get<bool>() ? "1" : "0");
    return std::nullopt;
}

}  // namespace lumoro
