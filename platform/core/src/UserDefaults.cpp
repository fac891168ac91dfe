/*
 * Keeps settings as a JSON object in memory and saves them to one file. Lookups take a set value
 * first, then a registered default, which is never saved. Outside a batch a change is written
 * before the call returns; inside one it only marks the values unsaved until the last open batch
 * ends and writes at once or through WriteQueue. mutex_ guards the values and counters, fileMutex_
 * the file, and writes are numbered so that an older snapshot cannot replace a newer one.
 */
#include "platform/core/UserDefaults.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/SetAside.h"
#include "platform/core/StandardFolders.h"
#include "platform/core/WriteQueue.h"

namespace fs = std::filesystem;

namespace plat {
namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string encode64(const std::vector<uint8_t>& bytes) {
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += {kBase64[n >> 18], kBase64[(n >> 12) & 63], kBase64[(n >> 6) & 63], kBase64[n & 63]};
    }
    // One byte left over gives two characters and two pads: 0x4D yields indexes 19 and 16, so
    // "TQ==".
    if (i + 1 == bytes.size()) {
        uint32_t n = bytes[i] << 16;
        out += {kBase64[n >> 18], kBase64[(n >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += {kBase64[n >> 18], kBase64[(n >> 12) & 63], kBase64[(n >> 6) & 63], '='};
    }
    return out;
}

std::vector<uint8_t> decode64(const std::string& text) {
    std::vector<uint8_t> out;
    uint32_t accumulator = 0;
    int bits = 0;
    for (char c : text) {
        // The length 64 leaves out the array's closing NUL. Characters outside the alphabet, pads
        // and line breaks included, are skipped without an error.
        const char* pos = std::char_traits<char>::find(kBase64, 64, c);
        if (!pos) continue;
        accumulator = (accumulator << 6) | static_cast<uint32_t>(pos - kBase64);
        bits += 6;
        // For "TQ==" the 12 bits collected give 0x4D, and the 4 bits left over are dropped.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((accumulator >> bits) & 0xff));
        }
    }
    return out;
}

// A file we cannot read is kept for a look by hand instead of being
// overwritten by the next change; the start goes on with the defaults.
void setAsideUnreadable(const fs::path& file, const std::string& reason) {
    if (auto aside = setAside(file)) {
        LUM_LOG_ERROR("user defaults file %s is unreadable (%s); kept as %s, starting with defaults", file.c_str(),
                      reason.c_str(), aside->c_str());
    } else {
        LUM_LOG_ERROR("user defaults file %s is unreadable (%s); starting with defaults", file.c_str(),
                      reason.c_str());
    }
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    static UserDefaults* instance =
        new UserDefaults(folders::config() / folders::kAppFolderName / "user-defaults.json");
    return *instance;
}

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)) { reload(); }

// Queued writes capture this, so the object must outlast them.
UserDefaults::~UserDefaults() {
    std::unique_lock lock(mutex_);
    awaitQueuedWrites(lock);
}

void UserDefaults::awaitQueuedWrites(std::unique_lock<std::mutex>& lock) {
    if (WriteQueue::isCurrent()) return;  // a queued write of ours could not end meanwhile
    // The wait releases mutex_, so other threads may change values before it returns.
    queuedWritesEnded_.wait(lock, [&] { return queuedWrites_ == 0; });
}

void UserDefaults::reload() {
    std::unique_lock lock(mutex_);
    // Without this wait the file read could be older than a snapshot still queued.
    awaitQueuedWrites(lock);
    values_ = Value::object();
    unsaved_ = false;
    std::ifstream in(file_);
    if (!in) return;
    std::stringstream buffer;
    buffer << in.rdbuf();
    in.close();
    std::string error;
    std::optional<Value> parsed = readJson(buffer.str(), &error);
    if (parsed && parsed->is_object()) {
        values_ = std::move(*parsed);
        return;
    }
    // The text parsed, so readJson left no reason to log.
    if (parsed) error = "not a JSON object";
    setAsideUnreadable(file_, error);
}

void UserDefaults::registerDefaults(const Value& values) {
    if (!values.is_object()) return;
    std::lock_guard lock(mutex_);
    for (auto& [key, value] : values.items()) registered_[key] = value;
}

bool UserDefaults::has(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.contains(key) || registered_.contains(key);
}

Value UserDefaults::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (auto it = values_.find(key); it != values_.end()) return *it;
    if (auto it = registered_.find(key); it != registered_.end()) return *it;
    return nullptr;
}

// The fallback also covers a value of an unsuitable type, such as a boolean or a fraction; the
// registered default is not tried then.
std::string UserDefaults::string(const std::string& key, const std::string& fallback) const {
    Value v = value(key);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    return fallback;
}

int64_t UserDefaults::integer(const std::string& key, int64_t fallback) const {
    Value v = value(key);
    if (v.is_number()) return v.get<int64_t>();
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        try {
            // Leading digits are enough: "12abc" gives 12, while "abc" throws and ends at the
            // fallback.
            return std::stoll(v.get<std::string>());
        } catch (...) {
        }
    }
    return fallback;
}

double UserDefaults::real(const std::string& key, double fallback) const {
    Value v = value(key);
    if (v.is_number()) return v.get<double>();
    return fallback;
}

bool UserDefaults::boolean(const std::string& key, bool fallback) const {
    Value v = value(key);
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        // Any other string is false, not the fallback.
        return s == "1" || s == "true" || s == "YES" || s == "yes";
    }
    return fallback;
}

std::vector<uint8_t> UserDefaults::data(const std::string& key) const {
    Value v = value(key);
    if (!v.is_string()) return {};
    return decode64(v.get<std::string>());
}

UserDefaults::Batch::Batch(UserDefaults& defaults, Write write) : defaults_(defaults), write_(write) {
    std::lock_guard lock(defaults_.mutex_);
    ++defaults_.openBatches_;
}

UserDefaults::Batch::~Batch() {
    std::lock_guard lock(defaults_.mutex_);
    // With nested batches the one that ends last does the writing, and its own mode decides how.
    if (--defaults_.openBatches_ > 0) return;
    if (write_ == Write::Now) {
        if (defaults_.unsaved_) defaults_.writeLocked();
        return;
    }
    std::error_code error;
    // This mode also creates a missing file when nothing has changed.
    if (defaults_.unsaved_ || !fs::exists(defaults_.file_, error)) defaults_.writeBehindLocked();
}

void UserDefaults::set(const std::string& key, const Value& value) {
    std::lock_guard lock(mutex_);
    auto current = values_.find(key);
    // Null stands for removal, so it changes nothing when the key is already absent.
    const bool unchanged = value.is_null() ? current == values_.end() : current != values_.end() && *current == value;
    // While something is unsaved, even an equal value goes on, which retries a write that failed
    // earlier.
    if (unchanged && !unsaved_) return;
    if (value.is_null()) values_.erase(key);
    else values_[key] = value;
    changedLocked();
}

void UserDefaults::changedLocked() {
    if (openBatches_ > 0) unsaved_ = true;
    else writeLocked();
}

void UserDefaults::setData(const std::string& key, const std::vector<uint8_t>& bytes) { set(key, encode64(bytes)); }

void UserDefaults::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Only the set value goes; a registered default for the key shows through again.
    if (values_.erase(key) == 0 && !unsaved_) return;
    changedLocked();
}

bool UserDefaults::synchronize() {
    std::unique_lock lock(mutex_);
    awaitQueuedWrites(lock);
    std::error_code error;
    // A file deleted meanwhile is written anew even though the values count as saved.
    if (!unsaved_ && fs::exists(file_, error)) return true;
    return writeLocked();
}

bool UserDefaults::isSaved() const {
    std::lock_guard lock(mutex_);
    return !unsaved_;
}

bool UserDefaults::writeLocked() {
    // Set before the attempt, so a failed write leaves the values marked for a later one.
    unsaved_ = true;
    const uint64_t write = ++writesBegun_;
    const std::string text = writeJson(values_, 2);
    std::lock_guard file(fileMutex_);
    if (!writeFile(text)) return false;
    lastWritten_ = write;
    unsaved_ = false;
    return true;
}

void UserDefaults::writeBehindLocked() {
    unsaved_ = true;
    const uint64_t write = ++writesBegun_;
    ++queuedWrites_;
    // The text is made here, under mutex_, so the task writes a fixed snapshot and readers need
    // not wait for the disk.
    WriteQueue::async([this, write, text = writeJson(values_, 2)] {
        bool written = true;
        {
            std::lock_guard file(fileMutex_);
            // If write 4 is queued and a direct write 5 gets to the file first, task 4 finds
            // lastWritten_ at 5 and leaves the file alone.
            if (lastWritten_ < write) {
                written = writeFile(text);
                if (written) lastWritten_ = write;
            }
        }
        // fileMutex_ is released by now. writeLocked takes it while holding mutex_, so holding
        // both here in the opposite order could deadlock.
        std::lock_guard lock(mutex_);
        // Only the newest write may clear the mark; after a later one has begun, this snapshot
        // says nothing about the current values.
        if (!written)
            LUM_LOG_ERROR("user defaults %s lag behind: the values stay in memory until a later write succeeds",
                          file_.c_str());
        else if (writesBegun_ == write) unsaved_ = false;
        --queuedWrites_;
        // Notified under mutex_, so a waiting destructor cannot go on to destroy the condition
        // variable during the call.
        queuedWritesEnded_.notify_all();
    });
}

// Writes a temporary file beside the real one and renames it over, so a crash
// never leaves a half-written defaults file.
bool UserDefaults::writeFile(const std::string& text) {
    folders::ensure(file_.parent_path());
    fs::path temp = file_;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        LUM_LOG_ERROR("cannot write user defaults %s", temp.c_str());
        return false;
    }
    size_t written = 0;
    while (written < text.size()) {
        // A write may take only part of the text, so the loop continues from the bytes accepted so
        // far.
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // The data is synced before the rename; otherwise the new name could reach the disk ahead of
    // its contents.
    bool ok = written == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), file_.c_str()) != 0) {
        LUM_LOG_ERROR("cannot save user defaults %s", file_.c_str());
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace plat
