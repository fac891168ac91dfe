#pragma once
// The application's bundled resources (images, tables, sounds). They live in
// the repository's resources/ folder and are found next to the executable,
// through LUMORO_RESOURCES_DIR, or in the source tree.

#include <filesystem>
#include <string>

namespace plat::bundle {

std::filesystem::path resourcesFolder();
// Path of "<name>.<type>" (type may be empty), or an empty path when missing.
std::filesystem::path resourcePath(const std::string& name, const std::string& type);

}  // namespace plat::bundle
