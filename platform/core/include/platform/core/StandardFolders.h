#pragma once
// The platform's standard folders mapped onto the XDG base directories.
// Each is created on demand.

#include <filesystem>

namespace plat::folders {

std::filesystem::path home();
std::filesystem::path applicationSupport();  // $XDG_DATA_HOME or ~/.local/share
std::filesystem::path caches();              // $XDG_CACHE_HOME or ~/.cache
std::filesystem::path config();              // $XDG_CONFIG_HOME or ~/.config
std::filesystem::path documents();           // XDG_DOCUMENTS_DIR or ~/Documents
std::filesystem::path downloads();           // XDG_DOWNLOAD_DIR or ~/Downloads
std::filesystem::path temporary();           // $TMPDIR or /tmp

// The application's own folder name inside the standard folders.
inline constexpr const char* kAppFolderName = "Lumoro Phone";

// Creates the folder (and its parents) when missing; answers false on failure.
bool ensure(const std::filesystem::path& folder);

}  // namespace plat::folders
