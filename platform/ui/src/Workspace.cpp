#include "platform/ui/Workspace.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <mutex>

#include "platform/core/Log.h"

namespace plat::workspace {

namespace {

std::mutex& openerMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<bool(const std::string&)>& installedOpener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

std::function<bool(const std::string&)>& installedFileOpener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

bool isWebAddress(const std::string& url) {
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

}  // namespace

bool openURL(const std::string& url) {
    if (!isWebAddress(url)) return false;
    std::function<bool(const std::string&)> opener;
    {
        std::lock_guard guard(openerMutex());
        opener = installedOpener();
    }
    if (opener) return opener(url);
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

void setURLOpener(std::function<bool(const std::string&)> opener) {
    std::lock_guard guard(openerMutex());
    installedOpener() = std::move(opener);
}

bool openFile(const std::string& path) {
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return false;
    std::function<bool(const std::string&)> opener;
    {
        std::lock_guard guard(openerMutex());
        opener = installedFileOpener();
    }
    if (opener) return opener(path);
    // "--" is not understood by xdg-open; an absolute path never reads as an option.
    const std::string absolute = std::filesystem::absolute(path, error).string();
    if (!QProcess::startDetached("xdg-open", QStringList{QString::fromStdString(absolute)})) {
        LUM_LOG_WARN("xdg-open could not be started");
        return false;
    }
    return true;
}

void setFileOpener(std::function<bool(const std::string&)> opener) {
    std::lock_guard guard(openerMutex());
    installedFileOpener() = std::move(opener);
}

}  // namespace plat::workspace
