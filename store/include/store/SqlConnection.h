#pragma once
// The store's one SQLite connection, guarded so that the main thread, the chat
// stage queue and the SIP worker thread may all use it: each operation holds
// the connection's lock from prepare to finalise, so statements never overlap
// and an insert reads back its own row id.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "store/SqlValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lumoro {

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

private:
    sqlite3_stmt* statement_;
};

class SqlConnection {
public:
    SqlConnection() = default;
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // Opens (creating when missing) the database file, in write-ahead-log
    // mode: "<file>-wal" and "<file>-shm" live beside it while it is open and
    // belong to it. On failure logs the open-failure lines, keeps no handle
    // and answers false.
    bool open(const std::filesystem::path& file);
    bool isOpen() const;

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

private:
    std::optional<int> run(const std::string& sql, const SqlBinds& binds);
    void useWriteAheadLog();
    std::string errorText() const;

    mutable std::recursive_mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace lumoro
