/*
 * Keeps a folder open and works on names inside it through that descriptor, so the operations
 * still reach the same folder after it is renamed or moved. open() hands out shared ownership, and
 * the descriptor is closed with the last owner. Failures come back as an error code, a negative
 * descriptor or false.
 */
#include "platform/core/FolderDescriptor.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace fs = std::filesystem;

namespace plat {

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

}  // namespace

std::shared_ptr<const FolderDescriptor> FolderDescriptor::open(const fs::path& folder, std::error_code& error) {
    error.clear();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = lastError();
        return nullptr;
    }
    return std::shared_ptr<const FolderDescriptor>(new FolderDescriptor(fd, folder));
}

// currentPath() reads fd_ and openedAs_, so the class must declare both before placeWhenOpened_.
FolderDescriptor::FolderDescriptor(int fd, fs::path openedAs)
    : fd_(fd), openedAs_(std::move(openedAs)), placeWhenOpened_(currentPath()) {}

FolderDescriptor::~FolderDescriptor() { ::close(fd_); }

fs::path FolderDescriptor::currentPath() const {
    std::error_code error;
    fs::path now = fs::read_symlink("/proc/self/fd/" + std::to_string(fd_), error);
    // A folder deleted meanwhile reads as "<path> (deleted)": no place to show.
    if (error || now.empty() || now.is_relative()) return openedAs_;
    return now;
}

// Fails with EEXIST when anything stands at the name, a dangling link included. The caller owns
// the descriptor; -1 leaves the reason in errno.
int FolderDescriptor::createNew(const std::string& name, mode_t mode) const {
    return ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool FolderDescriptor::renameWithoutReplacing(const std::string& from, const std::string& to,
                                              std::error_code& error) const {
    error.clear();
    // The kernel checks and renames in one step, so a file that appears at `to` just before is not
    // overwritten; the error is then EEXIST.
    if (::renameat2(fd_, from.c_str(), fd_, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    error = lastError();
    return false;
}

bool FolderDescriptor::remove(const std::string& name, std::error_code& error) const {
    error.clear();
    if (::unlinkat(fd_, name.c_str(), 0) == 0) return true;
    error = lastError();
    return false;
}

// A link is judged itself, not its target, so a link to a plain file gives false.
bool FolderDescriptor::holdsPlainFile(const std::string& name) const {
    struct stat status {};
    return ::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
}

bool FolderDescriptor::holds(const std::string& name) const {
    struct stat status {};
    return ::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace plat
