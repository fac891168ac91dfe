/*
 * Narrows a database's files to their owner and creates a missing main file with that mode from
 * the start.
 */
#include "PrivateFile.h"
#include "platform/core/StandardFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace lumoro {

void preparePrivateDatabaseFile(const std::filesystem::path& file, bool create) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        auto path = file.string() + suffix;
        struct stat status {};
        // lstat looks at the link itself, so a symbolic link is left alone; chmod would change its
        // target.
        if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    }
    struct stat status {};
    if (!create || ::lstat(file.c_str(), &status) == 0) return;
    // O_EXCL refuses a file that appeared since the lstat.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) ::close(fd);
}

bool ensurePrivateFolder(const std::filesystem::path& folder) {
    if (!plat::folders::ensure(folder)) return false;
    ::chmod(folder.c_str(), S_IRWXU);
    return true;
}

}  // namespace lumoro
