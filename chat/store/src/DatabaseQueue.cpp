/*
 * Runs blocks of work one at a time against a single database connection. A block goes through the
 * serial queue or, when nothing is pending, runs on the caller's thread; both ways hold runMutex_
 * while it runs. Transactions and save points are wrappers around the waiting call. The connection
 * is opened by the factory and, once closed, opened again by the next block that needs it.
 */
#include "chat/store/DatabaseQueue.h"

#include <atomic>

#include "PrivateFile.h"
#include "platform/core/Log.h"
#include "store/StoreFileCheck.h"

namespace lumoro {
namespace {

std::atomic<long> savePointCounter{0};
// The queue whose block this thread is running, or null; isCurrent() compares against it to spot a
// call made from inside a block.
thread_local const DatabaseQueue* tRunning = nullptr;

// Marks the thread as running a block of the queue.
struct RunningScope {
    // Put back at the end, so that after a nested block of another queue the outer queue is
    // current again.
    const DatabaseQueue* previous;
    explicit RunningScope(const DatabaseQueue* queue) : previous(tRunning) { tRunning = queue; }
    ~RunningScope() { tRunning = previous; }
};

bool openConnection(SqlConnection& connection, const std::filesystem::path& path, int flags) {
    // A damaged file or a foreign log is set aside before anything writes (the user is told).
    if (flags & sql_open::kReadWrite) store_file::checkBeforeOpening(path, "chat store");
    preparePrivateDatabaseFile(path, flags & sql_open::kCreate);
    if (!connection.open(path, flags)) return false;
    connection.setBusyTimeout(DatabaseQueue::kBusyTimeoutMs);
    return true;
}

}  // namespace

std::shared_ptr<DatabaseQueue> DatabaseQueue::databaseQueueWithPath(const std::filesystem::path& path, int flags) {
    std::shared_ptr<DatabaseQueue> queue(new DatabaseQueue(path, flags));
    if (!openConnection(queue->connection_, path, flags)) {
        LUM_LOG_RAW(plat::log::Level::Error, "%s [Line %d] Could not create database queue for path %s",
                    __func__, __LINE__, path.c_str());
        return nullptr;
    }
    queue->queue_ = plat::DispatchQueue::serial(kQueueLabel);
    return queue;
}

DatabaseQueue::DatabaseQueue(std::filesystem::path path, int flags) : path_(std::move(path)), flags_(flags) {}

DatabaseQueue::~DatabaseQueue() = default;

std::filesystem::path DatabaseQueue::path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

// Takes effect only at the next reopening: database() reads path and flags when it finds the
// connection closed.
void DatabaseQueue::setPath(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    path_ = path;
}

int DatabaseQueue::openFlags() const {
    std::lock_guard lock(mutex_);
    return flags_;
}

void DatabaseQueue::setOpenFlags(int flags) {
    std::lock_guard lock(mutex_);
    flags_ = flags;
}

bool DatabaseQueue::isCurrent() const { return tRunning == this; }

void DatabaseQueue::run(const Block& block) {
    std::lock_guard lock(runMutex_);
    RunningScope running(this);
    block(database());
}

// Call only while holding the queue's turn. If reopening fails, the closed connection is still
// returned, so the block's own calls have to cope with it.
SqlConnection& DatabaseQueue::database() {
    if (!connection_.isOpen()) {
        auto file = path();
        if (!openConnection(connection_, file, openFlags())) {
            LUM_LOG_ERROR("Reopening the database at %s failed", file.c_str());
        }
    }
    return connection_;
}

void DatabaseQueue::close() {
    inDatabaseWithDealocing([](SqlConnection& db) { db.close(); });
}

void DatabaseQueue::inDatabase(Block block) {
    // Counted before posting, so a waiting call made next by the same thread sees the block and
    // queues behind it instead of overtaking it.
    ++pending_;
    queue_->async([self = shared_from_this(), block = std::move(block)] {
        self->run(block);
        --self->pending_;
    });
}

void DatabaseQueue::inDatabaseWithDealocing(const Block& block) {
    // A nested call runs in place: this thread already holds runMutex_, and waiting for the queue
    // here would never end.
    if (isCurrent()) return block(database());
    {
        // Nothing queued and nothing running: the caller's thread takes the
        // queue's turn itself, which spares two thread switches per read.
        std::unique_lock lock(runMutex_);
        if (pending_ == 0) {
            RunningScope running(this);
            block(database());
            return;
        }
    }
    // The lock is released by now; run() takes runMutex_ on its own, and holding it while waiting
    // would deadlock.
    queue_->sync([&] { run(block); });
}

void DatabaseQueue::beginTransaction(bool deferred, const TransactionBlock& block) {
    inDatabaseWithDealocing([&](SqlConnection& db) {
        if (deferred) db.beginDeferredTransaction();
        else db.beginTransaction();
        bool rollback = false;
        block(db, rollback);
        if (rollback) db.rollback();
        else db.commit();
    });
}

void DatabaseQueue::inTransaction(const TransactionBlock& block) { beginTransaction(false, block); }
void DatabaseQueue::inDeferredTransaction(const TransactionBlock& block) { beginTransaction(true, block); }

std::optional<std::string> DatabaseQueue::inSavePoint(const TransactionBlock& block) {
    // The counter is shared by all queues, so nested save points get distinct names: "savePoint0",
    // then "savePoint1".
    const std::string name = "savePoint" + std::to_string(savePointCounter++);
    std::optional<std::string> error;
    inDatabaseWithDealocing([&](SqlConnection& db) {
        error = db.startSavePoint(name);
        if (error) return;
        bool rollback = false;
        block(db, rollback);
        if (rollback) error = db.rollbackToSavePoint(name);
        // Rolling back to a save point leaves it open, so it is released in both cases.
        if (auto released = db.releaseSavePoint(name)) error = released;
    });
    return error;
}

}  // namespace lumoro
