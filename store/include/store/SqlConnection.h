#pragma once
// The store's one SQLite connection, guarded so that the main thread, the chat
// stage queue and the SIP worker thread may all use it: each operation holds
// the connection's lock from prepare to reset, so statements never overlap
// and an insert reads back its own row id.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "store/SqlValue.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace lumoro {

class SqlStatementCache;

// The current row of a stepped statement, read by column position.
class SqlRow {
public:
    explicit SqlRow(sqlite3_stmt* statement) : statement_(statement) {}

    int columnCount() const;
    bool isNull(int column) const;
    bool isInteger(int column) const;  // stored as an integer (not NULL, real, text or blob)
    int64_t integer(int column) const;
    int32_t int32(int column) const { return static_cast<int32_t>(integer(column)); }
    double real(int column) const;
    std::string text(int column) const;                   // NULL reads as empty text
    std::optional<std::string> optionalText(int column) const;  // NULL reads as absent
    Blob blob(int column) const;
    // The bytes in place, valid until the row moves on.
    std::span<const uint8_t> blobView(int column) const;

private:
    sqlite3_stmt* statement_;
};

// SQLite's open flags, as `open` takes them.
namespace sql_open {
inline constexpr int kReadOnly = 0x1;
inline constexpr int kReadWrite = 0x2;
inline constexpr int kCreate = 0x4;
// Not SQLite's: a file this open makes is switched to the write-ahead log, and
// written until `startSyncing`, without syncs. It holds nothing a power cut
// could lose, and a new file left torn is set aside at the next open.
inline constexpr int kUnsyncedWhileNew = 0x40000000;
}  // namespace sql_open

// One argument of a call of an SQL function registered with `createFunction`.
class SqlArgument {
public:
    explicit SqlArgument(sqlite3_value* value) : value_(value) {}
    bool isNull() const;
    bool isText() const;  // of SQLite's text type (not NULL, a number or a blob)
    std::string text() const;  // UTF-8; NULL reads as empty text
    // The same text without a copy, valid while the call lasts.
    std::string_view textView() const;
    int64_t integer() const;

private:
    sqlite3_value* value_;
};

// The body of an SQL function: its result for the call's arguments (SqlNull
// for NULL). It runs inside the statement that calls it, on that thread.
using SqlFunction = std::function<SqlValue(std::span<const SqlArgument> arguments)>;

class SqlConnection {
public:
    SqlConnection();
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // Opens (creating when missing) the database file, in write-ahead-log
    // mode: "<file>-wal" and "<file>-shm" live beside it while it is open and
    // belong to it. On failure logs the open-failure lines, keeps no handle
    // and answers false.
    bool open(const std::filesystem::path& file);
    // The same with SQLite open flags (`sql_open`); a read-only database
    // keeps its journal mode.
    bool open(const std::filesystem::path& file, int flags);
    bool isOpen() const;
    // Open but taking no writes: opened read-only, or SQLite could not open
    // the file for writing (its mode, a read-only file system) and fell back.
    bool isReadOnly() const;
    // Ends the unsynced start of a new file (`sql_open::kUnsyncedWhileNew`):
    // commits sync from here as on any file. Harmless on any open file.
    void startSyncing();
    void close();
    // How long a statement waits for another process's lock on the file
    // (a backup, the sqlite3 tool, a database browser) before it fails.
    // Every open starts with kBusyTimeoutMs; 0 fails at once. The main
    // thread waits kMainThreadBusyMs at the most, so that a lock held for
    // long never stops the program's window and intake: a statement it
    // refuses fails as one past the timeout (a received message is kept and
    // written by the retry timer). After such a refusal the main thread's
    // statements fail without waiting for kMainThreadLockedPauseMs, so work
    // that writes several times in one turn waits once.
    static constexpr int kBusyTimeoutMs = 5000;
    static constexpr int kMainThreadBusyMs = 200;
    static constexpr int kMainThreadLockedPauseMs = 1000;
    void setBusyTimeout(int milliseconds);

    // Registers an SQL function of exactly `argumentCount` arguments on this
    // connection (kept until it closes). Answers false when SQLite refuses.
    bool createFunction(const std::string& name, int argumentCount, SqlFunction body);

    // Runs one writing statement. Logs the rows it changed, or the database's
    // error text on failure.
    bool execSql(const std::string& sql, const SqlBinds& binds = {});
    // As execSql, answering the number of changed rows, or nullopt on failure.
    std::optional<int> execSqlChanges(const std::string& sql, const SqlBinds& binds = {});
    // Runs an INSERT and answers the new row id, or 0 when it failed.
    int64_t insert(const std::string& sql, const SqlBinds& binds);

    // Runs a SELECT and calls `onRow` for each row until it answers false.
    // Answers false when the statement could not be prepared (logged when
    // `logFailure` is set) or failed while stepping.
    bool query(const std::string& sql, const SqlBinds& binds, const std::function<bool(const SqlRow&)>& onRow,
               bool logFailure = false);
    // Column 0 of the first row as an integer; 0 when there is no row or on failure.
    int64_t queryInteger(const std::string& sql, const SqlBinds& binds = {});

    // SQLite's primary result code of the last statement that failed on
    // this connection (SQLITE_FULL, SQLITE_READONLY, SQLITE_BUSY...), and its
    // error text; 0 and "" before any failure.
    int lastFailureCode() const;
    std::string lastFailureText() const;

    // Moves whenever rows may have changed: any write through this
    // connection, or a commit by another connection to the same file.
    struct ChangeMark {
        int64_t own = -1;
        int64_t others = -1;
        bool known() const { return own >= 0 && others >= 0; }
        bool operator==(const ChangeMark&) const = default;
    };
    ChangeMark changeMark() const;

    // Holds the connection across several statements that must not interleave
    // with other threads' work.
    std::unique_lock<std::recursive_mutex> lock() const { return std::unique_lock(mutex_); }

    // Transactions: an exclusive one takes the file's write lock at once, a
    // deferred one at its first write. A caller that shares the connection
    // with other threads holds `lock()` from begin to commit.
    bool beginTransaction();
    bool beginDeferredTransaction();
    bool commit();
    bool rollback();
    bool inTransaction() const;

    // Save points by name (letters, digits and '_' only; another name is
    // refused): each answers the database's error text, or nullopt on success.
    std::optional<std::string> startSavePoint(const std::string& name);
    std::optional<std::string> releaseSavePoint(const std::string& name);
    std::optional<std::string> rollbackToSavePoint(const std::string& name);

private:
    static int waitWhileBusy(void* connection, int tries);
    std::optional<int> run(const std::string& sql, const SqlBinds& binds);
    void useWriteAheadLog(bool unsynced);
    std::string errorText() const;
    void noteFailure();
    std::optional<std::string> savePointStep(const char* verb, const std::string& name);

    mutable std::recursive_mutex mutex_;
    sqlite3* db_ = nullptr;
    bool writeAheadLog_ = false;
    int busyTimeoutMs_ = kBusyTimeoutMs;
    // Of the lock wait under way (the thread stepping holds `mutex_`).
    std::chrono::steady_clock::time_point busySince_;
    // When a wait on the main thread last ended refused.
    std::chrono::steady_clock::time_point mainThreadRefusedAt_;
    bool mainThreadRefused_ = false;
    int lastFailureCode_ = 0;
    std::string lastFailureText_;
    std::unique_ptr<SqlStatementCache> statements_;  // kept prepared between uses
};

}  // namespace lumoro
