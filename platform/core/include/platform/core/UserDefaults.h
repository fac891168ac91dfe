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
        explicit Batch(UserDefaults& defaults);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        UserDefaults& defaults_;
    };

    explicit UserDefaults(std::filesystem::path file);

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

    // Writes the file when it lags behind the values in memory (an earlier
    // write failed) or is missing; answers false (and logs) when it cannot.
    bool synchronize();
    // Whether the file holds every change made so far.
    bool isSaved() const;
    // Forgets in-memory state and reads the file again.
    void reload();

    const std::filesystem::path& file() const { return file_; }

private:
    bool writeLocked();
    // A write now, or at the end of the open batch.
    void changedLocked();

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    Value values_ = Value::object();
    Value registered_ = Value::object();
    bool unsaved_ = false;
    int openBatches_ = 0;
};

}  // namespace plat
