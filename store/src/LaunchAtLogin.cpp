#include "store/LaunchAtLogin.h"

#include <fstream>
#include <string>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"

namespace fs = std::filesystem;

namespace lumoro {
namespace {

// Quotes an Exec argument as desktop entries require.
std::string quotedForExec(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

LaunchAtLogin::LaunchAtLogin(fs::path autostartFolder, fs::path executable)
    : folder_(std::move(autostartFolder)), executable_(std::move(executable)) {
    if (folder_.empty()) folder_ = plat::folders::config() / "autostart";
    if (executable_.empty()) {
        std::error_code error;
        executable_ = fs::read_symlink("/proc/self/exe", error);
    }
}

fs::path LaunchAtLogin::entryFile() const { return folder_ / kEntryName; }

bool LaunchAtLogin::isEnabled() const {
    std::ifstream in(entryFile());
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line == "Hidden=true") return false;
    }
    return true;
}

bool LaunchAtLogin::enable() {
    std::error_code error;
    fs::create_directories(folder_, error);
    fs::path temporary = entryFile();
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "[Desktop Entry]\n"
            << "Type=Application\n"
            << "Name=" << plat::folders::kAppFolderName << "\n"
            << "Exec=" << quotedForExec(executable_.string()) << "\n"
            << "Terminal=false\n"
            << "X-GNOME-Autostart-enabled=true\n";
        if (!out.flush()) {
            LUM_LOG_ERROR("cannot write the autostart entry %s", temporary.c_str());
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, entryFile(), error);
    if (error) {
        LUM_LOG_ERROR("cannot write the autostart entry %s: %s", entryFile().c_str(), error.message().c_str());
        return false;
    }
    return true;
}

bool LaunchAtLogin::disable() {
    std::error_code error;
    fs::remove(entryFile(), error);
    if (error) {
        LUM_LOG_ERROR("cannot remove the autostart entry %s: %s", entryFile().c_str(), error.message().c_str());
        return false;
    }
    return true;
}

}  // namespace lumoro
