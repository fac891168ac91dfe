/*
 * Guards and inspects a store's database file on disk, apart from the store's own connection.
 * Permissions and folder entries are handled with plain system calls. Damage is judged by SQLite
 * through a short-lived read-only handle, while a stray log is recognised by parsing the raw bytes
 * of the file and its log. The calls share no state, and a file that cannot be opened ends the
 * work quietly.
 */
#include "DatabaseFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
        // lstat() does not follow links, so a symbolic link is skipped and its target keeps its
        // mode. The mask catches group and other bits: 0644 & 077 is 044, so the file is
        // tightened, while 0600 gives 0 and is left alone.
        if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 077))
            ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    }
    struct stat status {};
    if (!create || ::lstat(name.c_str(), &status) == 0) return;
    // O_EXCL makes this fail if the file has appeared since the lstat() above, so a file made by
    // someone else meanwhile is not opened.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) ::close(fd);
}

// A new, renamed or removed name is an entry of the folder, so syncing the file alone would not
// make it last. A folder that cannot be opened is passed over.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool holdsNoDatabase(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    sqlite3* handle = nullptr;
    int status = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    if (handle) sqlite3_busy_timeout(handle, SqlConnection::kBusyTimeoutMs);
    // Opening alone does not read the file; this query makes SQLite load the header and schema,
    // where garbage shows.
    if (status == SQLITE_OK) status = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close_v2(handle);
    // The low byte is the primary result code: SQLITE_CORRUPT_VTAB, 267, becomes 11,
    // SQLITE_CORRUPT.
    status &= 0xff;
    return status == SQLITE_NOTADB || status == SQLITE_CORRUPT;
}

}  // namespace lumoro::database_file

namespace lumoro::database_file {
namespace {

constexpr size_t kWalHeader = 32;
constexpr size_t kFrameHeader = 24;
constexpr size_t kIdentityOffset = 68;  // application_id in the database header

uint32_t bigEndian32(const uint8_t* at) {
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | uint32_t{at[3]};
}

// A read error ends the loop just as the end of the file does, so callers check the size they got;
// nullopt means only that the open failed.
std::optional<std::string> readBytes(const std::filesystem::path& file, size_t limit = SIZE_MAX) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    while (bytes.size() < limit) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
        if (got <= 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return bytes;
}

// SQLite's log checksum over `size` bytes (a multiple of 8), words in the
// order the log's magic names.
void logChecksum(bool bigEndianWords, const uint8_t* data, size_t size, uint32_t& s1, uint32_t& s2) {
    auto word = [&](const uint8_t* at) {
        return bigEndianWords ? bigEndian32(at)
                              : (uint32_t{at[3]} << 24) | (uint32_t{at[2]} << 16) | (uint32_t{at[1]} << 8) | at[0];
    };
    // Each sum feeds the other, so the order of the words counts. s1 and s2 come in holding the
    // result so far, which lets the caller carry them from the log header through the frames.
    for (size_t i = 0; i + 8 <= size; i += 8) {
        s1 += word(data + i) + s2;
        s2 += word(data + i + 4) + s1;
    }
}

// The newest committed copy of page 1 in the log, as SQLite would replay
// it: frames read while their salts and checksums hold, up to the last commit.
std::optional<std::string> newestFirstPage(const std::string& log, uint32_t pageSize) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(log.data());
    // The low bit of the magic picks the word order for summing only; the stored fields are
    // big-endian either way.
    const bool bigEndianWords = (bigEndian32(bytes) & 1) != 0;
    uint32_t s1 = 0, s2 = 0;
    // The header's sum covers its first 24 bytes, three rounds of 8, and is stored in the last 8
    // of its 32. The caller has checked that these bytes exist.
    logChecksum(bigEndianWords, bytes, 24, s1, s2);
    if (s1 != bigEndian32(bytes + 24) || s2 != bigEndian32(bytes + 28)) return std::nullopt;
    std::optional<std::string> pending, committed;
    // With 4096-byte pages the frames start at 32, 4152, 8272 and so on; a frame cut short at the
    // end is not read.
    for (size_t at = kWalHeader; at + kFrameHeader + pageSize <= log.size(); at += kFrameHeader + pageSize) {
        const uint8_t* frame = bytes + at;
        if (std::memcmp(frame + 8, bytes + 16, 8) != 0) break;  // salts of an earlier log
        // Of the frame header only the page number and commit field are summed, then the page
        // itself.
        logChecksum(bigEndianWords, frame, 8, s1, s2);
        logChecksum(bigEndianWords, frame + kFrameHeader, pageSize, s1, s2);
        if (s1 != bigEndian32(frame + 16) || s2 != bigEndian32(frame + 20)) break;
        if (bigEndian32(frame) == 1) pending = log.substr(at + kFrameHeader, pageSize);
        // A nonzero second field marks a commit. A copy of page 1 that no commit follows stays in
        // `pending` and is not returned.
        if (bigEndian32(frame + 4) != 0 && pending) committed = pending;
    }
    return committed;
}

}  // namespace

std::optional<std::string> foreignLog(const std::filesystem::path& file) {
    const std::filesystem::path logFile = file.string() + "-wal";
    std::error_code error;
    if (!std::filesystem::is_regular_file(logFile, error) || std::filesystem::file_size(logFile, error) == 0)
        return std::nullopt;
    const std::optional<std::string> header = readBytes(file, 100);
    // A store never written to its own file yet (a new one) has only its log.
    if (!header || header->size() < 100) return std::nullopt;
    const std::optional<std::string> log = readBytes(logFile);
    if (!log) return std::nullopt;
    const auto* logBytes = reinterpret_cast<const uint8_t*>(log->data());
    // The low bit is masked out, so both 0x377f0682 and 0x377f0683 pass.
    if (log->size() < kWalHeader || (bigEndian32(logBytes) & ~1u) != 0x377f0682u)
        return std::string("it is no write-ahead log");
    const auto* head = reinterpret_cast<const uint8_t*>(header->data());
    const uint32_t storedSize = (uint32_t{head[16]} << 8) | head[17];
    // Two bytes cannot hold 65536, so the format stores 1 for it; bytes 0x10 0x00 give 4096.
    const uint32_t pageSize = storedSize == 1 ? 65536u : storedSize;
    const uint32_t logPageSize = bigEndian32(logBytes + 8);
    if (logPageSize != pageSize)
        return "its page size (" + std::to_string(logPageSize) + ") is not the store's (" + std::to_string(pageSize) + ")";
    const uint32_t identity = bigEndian32(head + kIdentityOffset);
    if (identity == 0) return std::nullopt;
    const std::optional<std::string> firstPage = newestFirstPage(*log, logPageSize);
    // A log whose header sum fails also ends here and is not called foreign.
    if (!firstPage) return std::nullopt;
    const uint32_t logIdentity = bigEndian32(reinterpret_cast<const uint8_t*>(firstPage->data()) + kIdentityOffset);
    if (logIdentity != identity) return std::string("it was written for another store");
    return std::nullopt;
}

Examination examine(const std::filesystem::path& file) {
    Examination found;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error) || std::filesystem::file_size(file, error) == 0) return found;
    sqlite3* handle = nullptr;
    int status = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    if (handle) sqlite3_busy_timeout(handle, SqlConnection::kBusyTimeoutMs);
    // Gives the first column of the first row. A query without rows returns SQLITE_DONE, which
    // stops the later steps too. The text is copied because sqlite3_finalize() frees SQLite's own.
    auto firstText = [&](const char* sql, std::string& text) {
        sqlite3_stmt* statement = nullptr;
        int result = sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr);
        if (result == SQLITE_OK && (result = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            text = value ? value : "";
            result = SQLITE_OK;
        }
        sqlite3_finalize(statement);
        return result;
    };
    std::string check, version;
    if (status == SQLITE_OK) status = firstText("PRAGMA quick_check", check);
    if (status == SQLITE_OK) status = firstText("PRAGMA user_version", version);
    // quick_check can succeed as a statement and still report damage in its rows, so its text is
    // compared as well. Other failures, such as a lock, leave `damaged` false.
    if (status == SQLITE_OK && check != "ok") {
        found.damaged = true;
        found.detail = check;
    } else if ((status & 0xff) == SQLITE_NOTADB || (status & 0xff) == SQLITE_CORRUPT) {
        found.damaged = true;
        found.detail = handle ? sqlite3_errmsg(handle) : "not a database";
    }
    if (!version.empty()) found.schemaVersion = std::atoll(version.c_str());
    sqlite3_close_v2(handle);
    return found;
}

}  // namespace lumoro::database_file
