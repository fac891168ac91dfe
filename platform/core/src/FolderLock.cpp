/*
 * Lets one holder at a time have a folder, by flock on the folder itself and then on a note file.
 * take() gets both without waiting and writes the note; the returned object owns both descriptors,
 * and closing them in its destructor releases the locks. The note file stays behind, and noteOf()
 * reads it without any lock.
 */
#include "platform/core/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/SetAside.h"

namespace plat {
namespace {

// The longest note read back: a note is two short lines.
constexpr size_t kLongestNote = 4096;

bool lockNow(int fd) {
    int status;
    // A signal can interrupt the call, which is then tried again. A lock held elsewhere gives
    // EWOULDBLOCK at once, and take() reads that from errno.
    while ((status = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return status == 0;
}

bool isPlainFile(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// The note file, never through a link: what stands at its name and is no
// plain file is set aside once and a new file made.
int openNote(const std::filesystem::path& file) {
    // The first pass may move a link or a folder out of the way and the second creates the file;
    // if something odd stands there again, it gives up.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd >= 0 && isPlainFile(fd)) return fd;
        if (fd >= 0) ::close(fd);
        struct stat status {};
        if (::lstat(file.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return -1;
        LUM_LOG_ERROR("the lock file %s is no plain file; it is moved aside, not followed", file.c_str());
        if (!setAside(file)) return -1;
    }
    return -1;
}

}  // namespace

std::unique_ptr<FolderLock> FolderLock::take(const std::filesystem::path& file, const std::string& note,
                                             std::string* error) {
    const std::filesystem::path folder = file.parent_path();
    // O_CLOEXEC matters for the lock too: a program started from here would otherwise inherit the
    // descriptor and keep the lock after this process closed it. A bare file name has an empty
    // parent path, so the open fails.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (folderFd < 0) {
        if (error) *error = "cannot open " + folder.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    if (!lockNow(folderFd)) {
        if (error) *error = errno == EWOULDBLOCK ? "held by another process" : std::strerror(errno);
        ::close(folderFd);
        return nullptr;
    }
    // Done only under the folder lock, so two starting copies do not both move or create the file.
    const int noteFd = openNote(file);
    if (noteFd < 0) {
        if (error) *error = "cannot open " + file.string() + ": " + std::strerror(errno);
        ::close(folderFd);
        return nullptr;
    }
    if (!lockNow(noteFd)) {
        if (error) *error = errno == EWOULDBLOCK ? "held by another process" : std::strerror(errno);
        ::close(noteFd);
        ::close(folderFd);
        return nullptr;
    }
    // The note is a help for the next copy; the lock holds without it.
    if (::ftruncate(noteFd, 0) == 0) (void)!::pwrite(noteFd, note.data(), note.size(), 0);
    return std::unique_ptr<FolderLock>(new FolderLock(folderFd, noteFd));
}

std::string FolderLock::noteOf(const std::filesystem::path& file) {
    // O_NONBLOCK keeps a pipe standing at this name from holding up the open until a writer comes.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return {};
    std::string note;
    if (isPlainFile(fd)) {
        note.resize(kLongestNote);
        const ssize_t got = ::pread(fd, note.data(), note.size(), 0);
        note.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    ::close(fd);
    return note;
}

FolderLock::~FolderLock() {
    ::close(noteFd_);
    ::close(folderFd_);
}

}  // namespace plat
