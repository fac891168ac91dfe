#pragma once
// The database file on disk, apart from the connection to it.

#include <filesystem>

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

}  // namespace lumoro::database_file
