#include "platform/ui/Workspace.h"

#include <QDesktopServices>
#include <QUrl>
#include <mutex>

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

}  // namespace plat::workspace
