#pragma once
// One SQLite connection on one serial queue. Every use of the connection
// runs in a block of the queue, one block at a time in the order queued:
// `inDatabase` queues and returns, the other entries wait. A waiting entry
// called from a block of this queue runs inline (it would otherwise wait for
// itself); one called while nothing is queued or running takes the queue's
// turn on the caller's thread, holding the queue meanwhile, so order and
// exclusion are as if the queue's thread ran it. Files the queue creates are
// readable by the user only (0600).

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/DispatchQueue.h"
#include "store/SqlConnection.h"

namespace lumoro {

class DatabaseQueue : public std::enable_shared_from_this<DatabaseQueue> {
public:
    static constexpr int kDefaultFlags = sql_open::kReadWrite | sql_open::kCreate;  // 6
    static constexpr const char* kQueueLabel = "sqllite _queue";
    // Another process holding the file (a second instance, the sqlite3
    // tool) is waited for this long before a statement fails.
    static constexpr int kBusyTimeoutMs = SqlConnection::kBusyTimeoutMs;

    // A statement block gets the queue's connection; when the connection is
    // closed and cannot be reopened it is a closed one, on which statements
    // fail and reads find no rows.
    using Block = std::function<void(SqlConnection& db)>;
    using TransactionBlock = std::function<void(SqlConnection& db, bool& rollback)>;

    // A queue on the file, opened with the flags; null (and logged "Could not
    // create database queue for path ...") when the file cannot be opened.
    static std::shared_ptr<DatabaseQueue> databaseQueueWithPath(const std::filesystem::path& path,
                                                                int flags = kDefaultFlags);
    ~DatabaseQueue();
    DatabaseQueue(const DatabaseQueue&) = delete;
    DatabaseQueue& operator=(const DatabaseQueue&) = delete;

    // Closes the connection (waiting); the next block reopens it.
    void close();
    void inDatabase(Block block);
    void inDatabaseWithDealocing(const Block& block);

    // Waiting: begins an exclusive (or deferred) transaction, runs the
    // block, then rolls back when it set `rollback`, else commits.
    void beginTransaction(bool deferred, const TransactionBlock& block);
    void inTransaction(const TransactionBlock& block);
    void inDeferredTransaction(const TransactionBlock& block);
    // Waiting: runs the block inside the save point "savePoint<n>" (n counts
    // up across the process from 0), rolling back to it when the block set
    // `rollback`; answers the last error of these steps, or none.
    std::optional<std::string> inSavePoint(const TransactionBlock& block);

    std::filesystem::path path() const;
    void setPath(const std::filesystem::path& path);
    int openFlags() const;
    void setOpenFlags(int flags);
    // Whether the caller runs in a block of this queue.
    bool isCurrent() const;

private:
    DatabaseQueue(std::filesystem::path path, int flags);
    // In a block: the connection, reopened when it was closed.
    SqlConnection& database();
    void run(const Block& block);

    mutable std::mutex mutex_;
    std::filesystem::path path_;
    int flags_;
    SqlConnection connection_;
    plat::DispatchQueuePtr queue_;
    std::mutex runMutex_;            // held while a block runs
    std::atomic<int> pending_{0};    // queued blocks not yet finished
};

}  // namespace lumoro
