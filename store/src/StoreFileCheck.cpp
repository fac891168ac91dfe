/*
 * Decides, before a store is opened, whether the files found on disk can be used, and moves aside
 * those that cannot. A session that closes cleanly leaves an empty record file, and the next check
 * takes that record away and treats a log found beside it as foreign, unless another process has
 * the store open. The database itself is examined after its log has been dealt with. Whatever is
 * moved is kept under another name and reported through StoreNotices.
 */
#include "store/StoreFileCheck.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <optional>
#include <system_error>

#include "DatabaseFile.h"
#include "platform/core/Log.h"
#include "platform/core/SetAside.h"
#include "store/StoreNotices.h"

namespace fs = std::filesystem;

namespace lumoro::store_file {
namespace {

std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

void moveLogAside(const fs::path& file, const std::string& what, const std::string& why) {
    const fs::path log = file.string() + "-wal";
    const fs::path shm = file.string() + "-shm";
    const std::optional<fs::path> aside = plat::setAside(log);
    std::error_code error;
    // The "-shm" file is the index of that log, so it follows only once the log has really moved.
    if (aside && fs::exists(shm, error)) plat::setAside(shm);
    LUM_LOG_ERROR("The write-ahead log %s does not belong to the store (%s); it was kept as %s", log.c_str(),
                  why.c_str(), aside ? aside->c_str() : "(not moved)");
    // The notice names the place where the log is kept, so without a move there is nothing to
    // tell.
    if (!aside) return;
    StoreNotice notice;
    notice.kind = StoreNotice::Kind::StoreSetAside;
    notice.title = "A file beside the " + what + " was set aside";
    notice.text = "The write-ahead log beside the " + what + " " + file.string() + " did not belong to it (" + why +
                  "). It was not applied to the store and is kept, unchanged, as " + aside->string() + ".";
    StoreNotices::shared().post(std::move(notice));
}

fs::path cleanCloseRecord(const fs::path& file) { return file.string() + ".closed"; }

// Whether the last session closed the store cleanly; the record goes before
// the store opens, so a session that ends otherwise leaves none.
bool takeCleanCloseRecord(const fs::path& file) {
    const fs::path record = cleanCloseRecord(file);
    std::error_code error;
    // The link itself is looked at, not its target: a symbolic link under this name is removed,
    // but only a regular file counts as a record.
    const fs::file_status status = fs::symlink_status(record, error);
    if (!fs::exists(status)) return false;
    fs::remove(record, error);
    if (error) LUM_LOG_ERROR("the record of a clean close %s cannot be removed: %s", record.c_str(), error.message().c_str());
    // The removal must reach the disk before the store opens; otherwise a power cut could bring
    // the record back and make a needed log look foreign.
    database_file::syncFolder(file.parent_path());
    return fs::is_regular_file(status);
}

// Another process has the store open now (SQLite's connections hold a read
// lock on the "-shm" file's dead-man byte while they live): its log is in use
// and the store's own, whatever the last session of this program did.
bool openElsewhere(const fs::path& file) {
    constexpr off_t kDeadManByte = 128;
    // Call this before this process opens the store: closing a descriptor drops every POSIX lock
    // the process holds on that file, SQLite's own included. Without a "-shm" file nobody is taken
    // to have the store open.
    const int fd = ::open((file.string() + "-shm").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kDeadManByte;
    probe.l_len = 1;
    // F_GETLK takes no lock. It sets l_type to F_UNLCK when the write lock would be granted and
    // otherwise describes the lock in the way, so a reader in another process shows up here.
    const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

bool logHoldsFrames(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file.string() + "-wal", error);
    // An empty log counts as none, and so does one whose size cannot be read.
    return !error && size > 0;
}

}  // namespace

void recordCleanClose(const fs::path& file) {
    // To be called after the connection has closed, since the last connection to close normally
    // removes the log. A log that still has content may hold commits, and a record would make the
    // next check set it aside.
    if (logHoldsFrames(file)) {
        LUM_LOG_WARN("the store %s was closed with its log left beside it (another program has it open?)", file.c_str());
        return;
    }
    const fs::path record = cleanCloseRecord(file);
    // The file stays empty, as its presence is the whole message. It is synced first and its
    // folder after, so that both the file and its name last.
    const int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    const bool written = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!written) {
        LUM_LOG_ERROR("the clean close of %s cannot be recorded: %s", file.c_str(), std::strerror(errno));
        return;
    }
    database_file::syncFolder(file.parent_path());
}

Checked checkBeforeOpening(const fs::path& file, const std::string& what) {
    // The record is asked for first so that it is removed on each check, whatever the later
    // conditions say.
    if (takeCleanCloseRecord(file) && logHoldsFrames(file) && !openElsewhere(file)) {
        moveLogAside(file, what, "it came after the store had been closed cleanly, which leaves no log");
    } else if (const std::optional<std::string> foreign = database_file::foreignLog(file)) {
        moveLogAside(file, what, *foreign);
    }
    Checked checked;
    // Examined only now, so that a log just moved aside has no part in the verdict.
    const database_file::Examination examination = database_file::examine(file);
    checked.schemaVersion = examination.schemaVersion;
    if (examination.damaged) checked.setAside = setDamagedAside(file, what, "it is damaged: " + examination.detail);
    return checked;
}

bool setDamagedAside(const fs::path& file, const std::string& what, const std::string& reason) {
    // The database moves first: if it cannot, its companions stay with it and false is returned.
    const std::optional<fs::path> aside = plat::setAside(file);
    if (!aside) return false;
    std::error_code error;
    // Companions left behind would carry the name of the new database, and SQLite could try to
    // replay them into it.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const fs::path beside = file.string() + suffix;
        if (fs::exists(beside, error)) plat::setAside(beside);
    }
    LUM_LOG_ERROR("The database %s could not be read; it was kept as %s and a new one started (%s)", file.c_str(),
                  aside->c_str(), reason.c_str());
    StoreNotice notice;
    notice.kind = StoreNotice::Kind::StoreSetAside;
    notice.title = "The " + what + " was damaged";
    notice.text = capitalised(what) + " " + file.filename().string() + " could not be used (" + reason +
                  "). It is kept, unchanged, as " + aside->string() +
                  " (with its -wal and -shm files, if it had them), and a new one was started.";
    StoreNotices::shared().post(std::move(notice));
    return true;
}

}  // namespace lumoro::store_file
