/*
 * Keeps secrets in one sealed file and answers lookups from its decrypted item list. Each public
 * operation takes mutex_, gets a copy of the items from load(), and passes changes to commit(),
 * which saves at once or holds them for the open batch. A batch may end with a direct save or a
 * queued one; write numbers keep a late queued write from replacing newer items. The lock order is
 * mutex_ before fileMutex_, and queued work releases the second before taking the first.
 */
#include "FileSecretStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "store/AesGcm.h"
#include "platform/core/Log.h"
#include "platform/core/SetAside.h"
#include "platform/core/StandardFolders.h"
#include "platform/core/WriteQueue.h"

namespace fs = std::filesystem;

namespace lumoro {
namespace {

constexpr char kMagic[] = "LSF1";
constexpr size_t kMagicSize = 4;
// Bound into the seal so a sealed blob from elsewhere cannot pass as ours.
constexpr char kAssociatedData[] = "Lumoro Phone secrets v1";

std::optional<std::vector<uint8_t>> readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes a private file (0600) through a temporary name and renames it into place.
bool writePrivateFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
    plat::folders::ensure(file.parent_path());
    fs::path temporary = file;
    temporary += ".tmp";
    ::unlink(temporary.c_str());
    // With any leftover removed above, O_EXCL ensures a new file, so the private mode applies from
    // the first byte.
    int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0) return false;
    size_t written = 0;
    // write() may take only part of the bytes, so the rest is offered again until all are written
    // or a call fails.
    while (written < bytes.size()) {
        ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count <= 0) break;
        written += static_cast<size_t>(count);
    }
    // The bytes must reach the disk before the rename; otherwise a power cut could leave the final
    // name on an incomplete file.
    bool ok = written == bytes.size() && ::fsync(descriptor) == 0;
    // close() stands first in the condition so that it runs even after a failed write.
    ok = ::close(descriptor) == 0 && ok;
    // The rename replaces the old file in one step, so a reader sees either the old content or the
    // new.
    if (ok) ok = ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

void keepPrivate(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && (info.st_mode & 0077) != 0) ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
}

}  // namespace

FileSecretStore::FileSecretStore(fs::path secretsFile, fs::path keyFile)
    : secretsFile_(std::move(secretsFile)), keyFile_(std::move(keyFile)) {}

FileSecretStore::~FileSecretStore() { flush(); }

// Returns the key, making a new one only when asked. A key of the wrong size is moved aside only
// in that case; a plain read leaves it in place and gets nullopt.
std::optional<std::vector<uint8_t>> FileSecretStore::key(bool createWhenMissing) {
    if (auto bytes = readFile(keyFile_)) {
        keepPrivate(keyFile_);
        if (bytes->size() == aesgcm::kKeySize) return bytes;
        LUM_LOG_ERROR("secret key file %s has the wrong size", keyFile_.c_str());
        if (!createWhenMissing || !setAside(keyFile_, "the key has the wrong size")) return std::nullopt;
    }
    if (!createWhenMissing) return std::nullopt;
    auto fresh = aesgcm::randomBytes(aesgcm::kKeySize);
    if (!fresh || !writePrivateFile(keyFile_, *fresh)) {
        LUM_LOG_ERROR("cannot create the secret key file %s", keyFile_.c_str());
        return std::nullopt;
    }
    return fresh;
}

// Secrets that cannot be opened are lost to us either way; keeping the file
// in place would refuse every later secret too. It is kept aside (with a key
// of the wrong size) and the next secret starts a new file.
bool FileSecretStore::setAside(const fs::path& file, const char* reason) {
    auto aside = plat::setAside(file);
    if (!aside) {
        LUM_LOG_ERROR("secret file %s cannot be read (%s) nor moved aside; no secret is stored", file.c_str(), reason);
        return false;
    }
    LUM_LOG_ERROR("secret file %s cannot be read (%s); it was kept as %s and a new one is started", file.c_str(),
                  reason, aside->c_str());
    return true;
}

std::optional<plat::Value> FileSecretStore::load() {
    if (held_) return held_;
    // Items still waiting for the write queue are newer than the file, so they come first.
    auto items = unwritten_ ? unwritten_ : readItems();
    // Inside a batch the file is read once.
    if (items && openBatches_ > 0) held_ = heldAsRead_ = items;
    return items;
}

std::optional<plat::Value> FileSecretStore::readItems() {
    std::error_code error;
    // No file yet means no secrets, which is an empty list and not a failure.
    if (!fs::exists(secretsFile_, error)) return plat::Value::object();
    keepPrivate(secretsFile_);
    auto sealed = readFile(secretsFile_);
    if (!sealed) {
        // Not damage: the file is there but not readable now; nothing is written over it.
        LUM_LOG_ERROR("secret file %s cannot be read; it is left as it is", secretsFile_.c_str());
        return std::nullopt;
    }
    const char* damage = nullptr;
    std::optional<plat::Value> items;
    // Reading must not create a key: a fresh one could not open the existing file.
    auto secretKey = key(false);
    // The checks run from cheap to costly and stop at the first that fails; `damage` keeps its
    // reason for the log.
    if (sealed->size() < kMagicSize || !std::equal(kMagic, kMagic + kMagicSize, sealed->begin())) {
        damage = "not a secret file";
    } else if (!secretKey) {
        damage = "its key is missing or damaged";
    } else if (auto plaintext = aesgcm::open(
                   *secretKey, std::vector<uint8_t>(sealed->begin() + kMagicSize, sealed->end()), kAssociatedData);
               !plaintext) {
        damage = "it does not open with its key";
    } else if (items = plat::readJson(*plaintext); !items || !items->is_object()) {
        damage = "it holds no secret list";
    }
    if (!damage) return items;
    // If the damaged file cannot be moved, nullopt makes the operation fail, so the file is not
    // overwritten.
    if (!setAside(secretsFile_, damage)) return std::nullopt;
    return plat::Value::object();
}

bool FileSecretStore::writeItems(const plat::Value& items) {
    auto secretKey = key(true);
    if (!secretKey) return false;
    auto sealed = aesgcm::seal(*secretKey, plat::writeJson(items), kAssociatedData);
    if (!sealed) {
        LUM_LOG_ERROR("cannot seal the secret file");
        return false;
    }
    // The magic stays unsealed in front, where readItems() checks it before it tries the key.
    std::vector<uint8_t> bytes(kMagic, kMagic + kMagicSize);
    bytes.insert(bytes.end(), sealed->begin(), sealed->end());
    if (!writePrivateFile(secretsFile_, bytes)) {
        LUM_LOG_ERROR("cannot write the secret file %s", secretsFile_.c_str());
        return false;
    }
    return true;
}

// Called with mutex_ held. On failure `unwritten_` keeps what it had, so the store still answers
// from it and flush() can try again.
bool FileSecretStore::save(const plat::Value& items) {
    const uint64_t write = ++writesBegun_;
    std::lock_guard file(fileMutex_);
    if (!writeItems(items)) return false;
    lastWritten_ = write;
    unwritten_.reset();
    return true;
}

void FileSecretStore::saveBehind(plat::Value items) {
    const uint64_t write = ++writesBegun_;
    // From here load() answers with these items, so a lookup does not see the older file while the
    // write waits.
    unwritten_ = items;
    ++queuedWrites_;
    plat::WriteQueue::async([this, write, items = std::move(items)] {
        bool written = true;
        {
            std::lock_guard file(fileMutex_);
            // If this is write 3 and a direct save numbered 4 has already finished, 4 < 3 is false
            // and the older items are dropped; `written` stays true, as nothing failed.
            if (lastWritten_ < write) {
                written = writeItems(items);
                if (written) lastWritten_ = write;
            }
        }
        // Taken only after fileMutex_ is released: save() holds mutex_ while it waits for
        // fileMutex_, so the reverse order could deadlock.
        std::lock_guard guard(mutex_);
        if (!written)
            LUM_LOG_ERROR("secrets are held in memory only until the secret file %s can be written again",
                          secretsFile_.c_str());
        else if (writesBegun_ == write) unwritten_.reset();
        --queuedWrites_;
        queuedWritesEnded_.notify_all();
    });
}

bool FileSecretStore::flush() {
    std::unique_lock guard(mutex_);
    // On the write queue itself, waiting would block the very work being waited for, so the wait
    // is skipped there.
    if (!plat::WriteQueue::isCurrent())
        queuedWritesEnded_.wait(guard, [&] { return queuedWrites_ == 0; });
    // Items still here after the wait belong to a write that failed, or one not yet run when
    // called on the queue; they are written now.
    if (!unwritten_) return true;
    const plat::Value items = *unwritten_;
    return save(items);
}

// True inside a batch means only that the items are held; the write and its result come at
// endBatch().
bool FileSecretStore::commit(plat::Value items) {
    if (openBatches_ == 0) return save(items);
    held_ = std::move(items);
    heldChanged_ = true;
    return true;
}

void FileSecretStore::beginBatch() {
    std::lock_guard guard(mutex_);
    ++openBatches_;
}

bool FileSecretStore::endBatch(Batch::Write write) {
    std::lock_guard guard(mutex_);
    // Only the outermost batch writes, and one that never loaded any items has nothing to write.
    if (--openBatches_ > 0 || !held_) return true;
    const plat::Value items = std::move(*held_);
    held_.reset();
    // The batch's state is cleared before saving, so the next batch reads afresh.
    const std::optional<plat::Value> asRead = std::exchange(heldAsRead_, std::nullopt);
    const bool changed = std::exchange(heldChanged_, false);
    // Changes that undid each other (a secret removed and stored again) leave
    // the file as it is.
    if (!changed || asRead == items) return true;
    if (write == Batch::Write::Now) return save(items);
    saveBehind(items);
    return true;
}

bool FileSecretStore::store(const std::string& service, const std::string& account, const std::string& secret) {
    std::lock_guard guard(mutex_);
    auto items = load();
    if (!items) return false;
    plat::Value& group = (*items)[service];
    if (group.is_object()) {
        auto kept = group.find(account);
        // The same secret is already there, so the file is not sealed and replaced again.
        if (kept != group.end() && kept->is_string() && kept->get<std::string>() == secret) return true;
    }
    group[account] = secret;
    return commit(std::move(*items));
}

std::optional<std::string> FileSecretStore::find(const std::string& service, const std::string& account) {
    std::lock_guard guard(mutex_);
    auto items = load();
    if (!items) return std::nullopt;
    auto group = items->find(service);
    if (group == items->end() || !group->is_object()) return std::nullopt;
    auto item = group->find(account);
    if (item == group->end() || !item->is_string()) return std::nullopt;
    return item->get<std::string>();
}

// Removing a secret that is not there succeeds without a write; false means the items could not be
// loaded or saved.
bool FileSecretStore::remove(const std::string& service, const std::string& account) {
    std::lock_guard guard(mutex_);
    auto items = load();
    if (!items) return false;
    auto group = items->find(service);
    if (group == items->end() || !group->is_object() || !group->contains(account)) return true;
    group->erase(account);
    // An emptied service is dropped, so storing a first secret and removing it within a batch
    // gives back the items as read, and endBatch() skips the write.
    if (group->empty()) items->erase(service);
    return commit(std::move(*items));
}

}  // namespace lumoro
