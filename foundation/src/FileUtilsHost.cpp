#include "foundation/FileUtilsHost.h"

#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"

namespace lumoro {
namespace {
std::mutex gHostMutex;
std::shared_ptr<FileUtilsHost> gHost;
}  // namespace

std::string FileUtilsHost::appName() const { return plat::folders::kAppFolderName; }
std::string FileUtilsHost::bundleIdentifier() const { return "lumoro-phone"; }
std::filesystem::path FileUtilsHost::documentsFolder() const { return plat::folders::downloads(); }
std::string FileUtilsHost::soundNotification() const { return {}; }
bool FileUtilsHost::checkMaskedSetting(uint32_t) const { return false; }

void FileUtilsHost::showModalProgress() { LUM_LOG_WARN("no modal progress view installed"); }
void FileUtilsHost::openURL(const std::string& url, bool) { LUM_LOG_WARN("no link opener installed for %s", url.c_str()); }
void FileUtilsHost::alert(const std::string& title, const std::string&) {
    LUM_LOG_WARN("no alert presenter installed: %s", title.c_str());
}
void FileUtilsHost::confirm(const std::string& title, const std::string&, std::function<void(bool)>) {
    LUM_LOG_WARN("no alert presenter installed: %s", title.c_str());
}
void FileUtilsHost::runOpenPanel(const std::vector<std::string>&, std::function<void(std::vector<std::filesystem::path>)>) {
    LUM_LOG_WARN("no open panel installed");
}
void FileUtilsHost::runChooseFolderPanel(std::function<void(std::filesystem::path)> chosen) {
    LUM_LOG_WARN("no open panel installed");
    if (chosen) chosen({});
}
void FileUtilsHost::closeMediaViewer() {}
void FileUtilsHost::playSound(const std::string& name, const std::string&) {
    LUM_LOG_DEBUG("no sound player installed for %s", name.c_str());
}

void FileUtilsHost::install(std::shared_ptr<FileUtilsHost> host) {
    std::lock_guard lock(gHostMutex);
    gHost = std::move(host);
}

std::shared_ptr<FileUtilsHost> FileUtilsHost::current() {
    std::lock_guard lock(gHostMutex);
    if (!gHost) gHost = std::make_shared<FileUtilsHost>();
    return gHost;
}

}  // namespace lumoro
