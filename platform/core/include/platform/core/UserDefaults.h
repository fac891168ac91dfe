#pragma once
// User defaults: typed values kept in one JSON file under the XDG config
// folder ("Lumoro Phone/user-defaults.json"), written atomically on every
// change and read back after a restart. Registered defaults answer for keys
// that were never set; built-in settings (service roots, credentials) are
// registered defaults that a user or a test may override.
//
// Each change is one durable write (temporary file, fsync, rename); a set
// that leaves the value as it was writes nothing. While a `Batch` is open,
// changes stay in memory and the last batch to close writes them all at
// once. synchronize() writes only when the file lags behind (an earlier
// write failed, or a batch is open) or does not exist yet, so a change
// followed by synchronize() costs one write, not two.
//
// A batch may hand its write to the write queue (`Batch::Write::Behind`):
// the values answer from memory at once, the file follows a moment later,
// and synchronize() (or the end of the process) waits for it. A write that
// fails there is logged and the file is written again by the next change or
// synchronize().

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace plat {

class UserDefaults {
public:
    static UserDefaults& standard();

    // Holds the changes made while it lives and writes them in one durable
    // write when the outermost batch ends.
    class Batch {
    public:
        // How the outermost batch writes at its end: before the end returns,
        // or on the write queue (writing a missing file too, as synchronize()
        // would).
        enum class Write { Now, Behind };
        explicit Batch(UserDefaults& defaults, Write write = Write::Now);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        UserDefaults& defaults_;
        Write write_;
    };

    explicit UserDefaults(std::filesystem::path file);
    // Waits for the writes it handed to the write queue.
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    void registerDefaults(const Value& values);

    bool has(const std::string& key) const;
    Value value(const std::string& key) const;  // null when absent
    std::string string(const std::string& key, const std::string& fallback = {}) const;
    int64_t integer(const std::string& key, int64_t fallback = 0) const;
    double real(const std::string& key, double fallback = 0) const;
    bool boolean(const std::string& key, bool fallback = false) const;
    std::vector<uint8_t> data(const std::string& key) const;  // stored as Base64

    void set(const std::string& key, const Value& value);
    void setData(const std::string& key, const std::vector<uint8_t>& bytes);
    void remove(const std::string& key);

    // Waits for the writes handed to the write queue, then writes the file
    // when it still lags behind the values in memory (an earlier write
    // failed) or is missing; answers false (and logs) when it cannot.
    bool synchronize();
    // Whether the file holds every change made so far.
    bool isSaved() const;
    // Forgets in-memory state and reads the file again.
    void reload();

    const std::filesystem::path& file() const { return file_; }

private:
    bool writeLocked();
    // The values as they are now, written on the write queue.
    void writeBehindLocked();
    bool writeFile(const std::string& text);
    void awaitQueuedWrites(std::unique_lock<std::mutex>& lock);
    // A write now, or at the end of the open batch.
    void changedLocked();

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    Value values_ = Value::object();
    Value registered_ = Value::object();
    bool unsaved_ = false;
    int openBatches_ = 0;
    // Writes are numbered as they begin; one handed to the write queue is
    // skipped when a later one reached the file first.
    uint64_t writesBegun_ = 0;
    int queuedWrites_ = 0;
    std::condition_variable queuedWritesEnded_;
    // One write of the file at a time; mutex_ is never taken while it is held.
    std::mutex fileMutex_;
    uint64_t lastWritten_ = 0;
};

}  // namespace plat
