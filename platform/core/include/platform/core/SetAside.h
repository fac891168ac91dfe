#pragma once
// A stored file the application cannot read is not overwritten and not
// deleted: it is renamed beside itself ("<name>.broken-<date>-<time>") for a
// look by hand, and the caller starts a new one.

#include <filesystem>
#include <optional>

namespace plat {

// Renames `file` to its set-aside name (a counter is added when that name is
// taken) and answers the new path; nullopt when the rename failed (logged).
std::optional<std::filesystem::path> setAside(const std::filesystem::path& file);

}  // namespace plat
