/*
 * Renames a file within its own folder to a name carrying ".broken-" and the local time, and
 * returns the new path, or nothing if the rename fails.
 */
#include "platform/core/SetAside.h"

#include <time.h>

#include <string>
#include <system_error>

#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace plat {
namespace {

std::string stamp() {
    const time_t now = ::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    ::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace

std::optional<fs::path> setAside(const fs::path& file) {
    const std::string base = file.string() + ".broken-" + stamp();
    fs::path aside = base;
    std::error_code error;
    // A name taken within the same second gets "-2", then "-3". symlink_status also sees a
    // dangling link, which a plain exists() would miss and the rename would replace.
    for (int n = 2; fs::exists(fs::symlink_status(aside, error)); ++n) aside = base + "-" + std::to_string(n);
    fs::rename(file, aside, error);
    if (error) {
        LUM_LOG_ERROR("cannot move %s aside: %s", file.c_str(), error.message().c_str());
        return std::nullopt;
    }
    return aside;
}

}  // namespace plat
