#include "foundation/FileUtilsHost.h"

#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"
#include "foundation/UnsetLinks.h"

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

void FileUtilsHost::showModalProgress() { logUnsetLink("FileUtilsHost.showModalProgress", "the modal progress view"); }
void FileUtilsHost::openURL(const std::string&, bool) { logUnsetLink("FileUtilsHost.openURL", "opening a link"); }
void FileUtilsHost::alert(const std::string&, const std::string&) {
    logUnsetLink("FileUtilsHost.alert", "an alert");
}
void FileUtilsHost::confirm(const std::string&, const std::string&, std::function<void(bool)>) {
    logUnsetLink("FileUtilsHost.confirm", "a question");
}
void FileUtilsHost::runOpenPanel(const std::vector<std::string>&, std::function<void(std::vector<std::filesystem::path>)>) {
    logUnsetLink("FileUtilsHost.runOpenPanel", "the open panel");
}
void FileUtilsHost::runChooseFolderPanel(std::function<void(std::filesystem::path)> chosen) {
    logUnsetLink("FileUtilsHost.runChooseFolderPanel", "the folder chooser");
    if (chosen) chosen({});
}
void FileUtilsHost::closeMediaViewer() { logUnsetLink("FileUtilsHost.closeMediaViewer", "closing the media viewer"); }
void FileUtilsHost::playSound(const std::string&, const std::string&) {
    logUnsetLink("FileUtilsHost.playSound", "a sound");
}

UnsetLinks FileUtilsHost::missing() const {
    return {"FileUtilsHost.documentsFolder",   "FileUtilsHost.soundNotification", "FileUtilsHost.checkMaskedSetting",
            "FileUtilsHost.showModalProgress", "FileUtilsHost.openURL",           "FileUtilsHost.alert",
            "FileUtilsHost.confirm",           "FileUtilsHost.runOpenPanel",      "FileUtilsHost.runChooseFolderPanel",
            "FileUtilsHost.closeMediaViewer",  "FileUtilsHost.playSound"};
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
