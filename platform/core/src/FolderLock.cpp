#include "platform/core/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace plat {

std::unique_ptr<FolderLock> FolderLock::take(const std::filesystem::path& file, const std::string& note,
                                             std::string* error) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error) *error = "cannot open " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    int status;
    while ((status = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (status != 0) {
        if (error) *error = errno == EWOULDBLOCK ? "held by another process" : std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    // The note is a help for the next copy; the lock holds without it.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, note.data(), note.size(), 0);
    return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

std::string FolderLock::noteOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

FolderLock::~FolderLock() { ::close(fd_); }

}  // namespace plat
