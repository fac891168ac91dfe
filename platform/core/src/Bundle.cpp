/*
 * Finds resource files on disk. resourcePath() tries a file name in three places under
 * resourcesFolder(), which takes the folder named in the environment first and otherwise one
 * worked out once from the executable's place.
 */
#include "platform/core/Bundle.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace plat::bundle {
namespace {

fs::path executableFolder() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : exe.parent_path();
}

// Beside the executable, installed, or the source tree's.
fs::path folderBesideExecutable() {
    std::error_code error;
    fs::path exeDir = executableFolder();
    for (const fs::path& candidate : {exeDir / "resources", exeDir / "../share/lumoro-phone/resources"}) {
        // An empty exeDir means the link could not be read; unchecked, the candidates would turn
        // relative and be looked up in the working directory.
        if (!exeDir.empty() && fs::is_directory(candidate, error)) return fs::weakly_canonical(candidate, error);
    }
    return fs::path(LUMORO_SOURCE_RESOURCES);
}

}  // namespace

fs::path resourcesFolder() {
    if (const char* env = std::getenv("LUMORO_RESOURCES_DIR"); env && *env) return fs::path(env);
    // The executable does not move while it runs: looked for once.
    static const fs::path besideExecutable = folderBesideExecutable();
    return besideExecutable;
}

fs::path resourcePath(const std::string& name, const std::string& type) {
    // A name with ".." anywhere, even "a..b", gives an empty path, as a missing file does. "ring"
    // with type "wav" is sought as ring.wav in the root, then images, then sounds.
    if (name.empty() || name.find("..") != std::string::npos) return {};
    std::string file = type.empty() ? name : name + "." + type;
    std::error_code error;
    fs::path root = resourcesFolder();
    for (const fs::path& candidate : {root / file, root / "images" / file, root / "sounds" / file}) {
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return {};
}

}  // namespace plat::bundle
