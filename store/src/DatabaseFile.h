#pragma once
// The database file on disk, apart from the connection to it.

#include <filesystem>
#include <optional>
#include <string>

namespace lumoro::database_file {

// Only the user reads the stores: the file, and the "-wal", "-shm" and
// "-journal" files SQLite makes with the file's own mode, are 0600 (a file
// left looser by an earlier version is tightened). With `create` a missing
// file is made, empty (a valid empty database), 0600.
void keepPrivate(const std::filesystem::path& file, bool create);

// The file is there but SQLite cannot read it as a database: garbage in its
// header, or damaged past reading. False for a file that is missing, a
// folder, unreadable for lack of permission or locked.
bool holdsNoDatabase(const std::filesystem::path& file);

// Makes the names made or removed in `folder` last through a power cut.
void syncFolder(const std::filesystem::path& folder);

}  // namespace lumoro::database_file

namespace lumoro::database_file {

// Why the "-wal" file beside `file` is not its own, or none: its header or
// page size is not the file's, or its newest committed first page carries
// another store's identity (`PRAGMA application_id`, set per file at its
// first open). A file without an identity, or a log without a first page,
// is judged by the page size alone.
std::optional<std::string> foreignLog(const std::filesystem::path& file);

// What a read-only look at the file finds, writing nothing into it or its log.
struct Examination {
    bool damaged = false;       // SQLite reads no database, or its quick check fails
    std::string detail;         // the first thing the check reports
    int64_t schemaVersion = 0;  // `PRAGMA user_version`
};
Examination examine(const std::filesystem::path& file);

}  // namespace lumoro::database_file
