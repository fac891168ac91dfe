#pragma once
// Files and folders of the chat store hold the user's messages and keys:
// only the user may read them.

#include <filesystem>

namespace lumoro {

// Creates the file (0600) when it is missing and `create` is set; narrows an
// existing file and its "-wal" and "-shm" companions to 0600. SQLite gives
// the companions it makes the main file's mode.
void preparePrivateDatabaseFile(const std::filesystem::path& file, bool create);
// Creates the folder and its missing parents; the folder itself gets 0700.
bool ensurePrivateFolder(const std::filesystem::path& folder);

}  // namespace lumoro
