#include "DatabaseFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>

#include "store/SqlConnection.h"

namespace lumoro::database_file {

void keepPrivate(const std::filesystem::path& file, bool create) {
    const std::string name = file.string();
    if (name.empty() || name == ":memory:" || name.rfind("file:", 0) == 0) return;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string path = name + suffix;
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 077))
            ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    }
    struct stat status {};
    if (!create || ::lstat(name.c_str(), &status) == 0) return;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) ::close(fd);
}

bool holdsNoDatabase(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    sqlite3* handle = nullptr;
    int status = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    if (handle) sqlite3_busy_timeout(handle, SqlConnection::kBusyTimeoutMs);
    if (status == SQLITE_OK) status = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close_v2(handle);
    status &= 0xff;
    return status == SQLITE_NOTADB || status == SQLITE_CORRUPT;
}

}  // namespace lumoro::database_file
