#pragma once
// Puts a completely written file under its final name. A file that is
// already there is removed first, then the new one is renamed to the free
// name: replacing a file by rename makes ext4 write the new file's data out
// at once (its guard for programs that replace files by rename), which
// costs milliseconds per file, and far more while the disk is busy. A
// reader sees the old file, no file, or the whole new one; never half of one.
// Meant for files that can be made again (downloads, caches).

#include <filesystem>
#include <system_error>

namespace plat {

// False (and `error` set) when the rename failed; `complete` is then left.
bool moveIntoPlace(const std::filesystem::path& complete, const std::filesystem::path& destination,
                   std::error_code& error);

}  // namespace plat
