/*
 * Finds the user's standard folders from environment variables, with fallbacks below the home
 * folder. Apart from home and temporary, the getters also create their folder if it is absent.
 * They return the path even when that fails, so a caller that must know has to call ensure itself.
 */
#include "platform/core/StandardFolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace plat::folders {
namespace {

fs::path fromEnv(const char* name, const fs::path& fallback) {
    const char* value = std::getenv(name);
    // Unset, empty and relative values all give the fallback; a relative one would make the result
    // depend on the working directory.
    if (value && *value && fs::path(value).is_absolute()) return fs::path(value);
    return fallback;
}

// Reads one entry of ~/.config/user-dirs.dirs (XDG_DOCUMENTS_DIR="$HOME/Documents").
fs::path userDir(const char* key, const char* fallbackName) {
    if (const char* direct = std::getenv(key); direct && *direct) return fs::path(direct);
    // Calling config() here means that looking up a user folder can also create the configuration
    // folder.
    std::ifstream in(config() / "user-dirs.dirs");
    std::string line;
    std::string prefix = std::string(key) + "=";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) != 0) continue;
        std::string value = line.substr(prefix.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // "$HOME/Documents" is cut at 6 to "Documents": joining "/Documents" would replace the
        // home folder instead of extending it. A bare "$HOME" has 5 characters and leaves an empty
        // rest.
        if (value.rfind("$HOME", 0) == 0) return home() / value.substr(value.size() > 5 ? 6 : 5);
        // Any other value, such as a relative path, is passed over and the search goes on to the
        // next line.
        if (!value.empty() && value.front() == '/') return fs::path(value);
    }
    return home() / fallbackName;
}

fs::path ensured(const fs::path& folder) {
    ensure(folder);
    return folder;
}

}  // namespace

fs::path home() {
    const char* value = std::getenv("HOME");
    return value && *value ? fs::path(value) : fs::path("/tmp");
}

fs::path applicationSupport() { return ensured(fromEnv("XDG_DATA_HOME", home() / ".local/share")); }
fs::path caches() { return ensured(fromEnv("XDG_CACHE_HOME", home() / ".cache")); }
fs::path config() { return ensured(fromEnv("XDG_CONFIG_HOME", home() / ".config")); }
fs::path documents() { return ensured(userDir("XDG_DOCUMENTS_DIR", "Documents")); }
fs::path downloads() { return ensured(userDir("XDG_DOWNLOAD_DIR", "Downloads")); }
fs::path temporary() { return fromEnv("TMPDIR", "/tmp"); }

// Every level made here is the user's alone (0700): the folders hold the
// stores, secrets and settings. Existing folders keep their mode.
// (A failure is logged; the caller only learns that it failed.)
bool ensure(const fs::path& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error)) return true;
    fs::path level;
    for (const fs::path& part : folder) {
        level /= part;
        // For /home/u/.config the levels are /, /home, /home/u and /home/u/.config; the root and
        // existing folders are skipped.
        if (level == level.root_path() || fs::is_directory(level, error)) continue;
        // EEXIST is accepted because another process may create the level between the test and
        // this call. The check after the loop decides whether the folder is really there.
        if (::mkdir(level.c_str(), S_IRWXU) != 0 && errno != EEXIST) break;
    }
    if (!fs::is_directory(folder, error)) {
        LUM_LOG_ERROR("cannot create folder %s: %s", folder.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace plat::folders
