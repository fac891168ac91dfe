/*
 * Hands web addresses, links, files and folders to programs outside this process, and asks the
 * desktop's file manager to show a file. Requests are checked first, and a refused one returns
 * false. Addresses and links go to the installed URL opener, files and folders to the installed
 * file opener; without one, openURL uses Qt's desktop services and the others start xdg-open.
 * Showing a file goes over the session bus, and falls back to opening its folder when the bus is
 * missing or unreachable.
 */
#include "platform/ui/Workspace.h"

#include <QDBusConnection>

#include "platform/core/SessionBus.h"
#include <QDBusMessage>
#include <QDesktopServices>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QUrl>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/core/Log.h"

namespace plat::workspace {

namespace {

// Guards both installed openers; hold it for every read or replacement of either.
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

// Schemes are matched in any case: "HTTPS://" is "https://".
bool startsWithScheme(const std::string& url, const char* scheme) {
    const QString prefix = QString::fromStdString(url).left(static_cast<int>(std::strlen(scheme)));
    return prefix.compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0;
}

bool isWebAddress(const std::string& url) {
    return startsWithScheme(url, "https://") || startsWithScheme(url, "http://");
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// True when `link` holds only the characters a URI may hold, its percent
// signs each followed by two hexadecimal digits: nothing needs encoding.
bool isWrittenAsUri(const std::string& link) {
    static const std::string notInUri = " \"<>\\^`{|}";
    for (size_t i = 0; i < link.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(link[i]);
        if (c <= 0x20 || c >= 0x7f || notInUri.find(static_cast<char>(c)) != std::string::npos) return false;
        // Both digits must lie inside the string: in "a%2" the sign is at 1 and 1 + 2 reaches the
        // size 3, so it fails, while "a%20" passes.
        if (c == '%' && (i + 2 >= link.size() || !isHex(link[i + 1]) || !isHex(link[i + 2]))) return false;
    }
    return true;
}

}  // namespace

bool openURL(const std::string& url) {
    if (!isWebAddress(url)) return false;
    std::function<bool(const std::string&)> opener;
    {
        std::lock_guard guard(openerMutex());
        // The opener is copied under the lock and called after its release, so an opener that
        // itself calls setURLOpener does not deadlock on this non-recursive mutex.
        opener = installedOpener();
    }
    if (opener) return opener(url);
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

void setURLOpener(std::function<bool(const std::string&)> opener) {
    std::lock_guard guard(openerMutex());
    installedOpener() = std::move(opener);
}

bool openLink(const std::string& link, bool inBackground) {
    // The bytes are read as unsigned: with a signed char, UTF-8 bytes from 0x80 up would be
    // negative and count as control characters.
    for (const unsigned char c : link)
        if (c < 0x20 || c == 0x7f) {
            LUM_LOG_WARN("a link with control characters is not opened");
            return false;
        }
    const QUrl url(QString::fromStdString(link), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || !(scheme == "http" || scheme == "https" || scheme == "mailto")) {
        LUM_LOG_WARN("a link of scheme \"%s\" is not opened", scheme.left(32).toStdString().c_str());
        return false;
    }
    // A mailto link has no host; its address is the path, so each kind is tested for the part it
    // needs.
    if ((scheme != "mailto" && url.host().isEmpty()) || (scheme == "mailto" && url.path().isEmpty())) {
        LUM_LOG_WARN("a %s link without its address is not opened", scheme.toStdString().c_str());
        return false;
    }
    // A link needing no encoding goes out as it was written (the parsed form
    // would lower-case its scheme and host): the opener gets the link shown.
    const std::string encoded = isWrittenAsUri(link) ? link : url.toString(QUrl::FullyEncoded).toStdString();
    std::function<bool(const std::string&)> opener;
    {
        std::lock_guard guard(openerMutex());
        opener = installedOpener();
    }
    if (opener) return opener(encoded);
    QProcess process;
    process.setProgram("xdg-open");
    process.setArguments(QStringList{QString::fromStdString(encoded)});
    if (inBackground) {
        // setProcessEnvironment replaces the whole environment, so the copy starts from the
        // current one and drops only the two activation tokens, with which the opened program
        // could claim the focus.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("XDG_ACTIVATION_TOKEN");
        environment.remove("DESKTOP_STARTUP_ID");
        process.setProcessEnvironment(environment);
    }
    // Success means that xdg-open started, not that it found a program for the link.
    if (!process.startDetached()) {
        LUM_LOG_WARN("xdg-open could not be started for a link");
        return false;
    }
    LUM_LOG_INFO("a %s link went to the desktop's opener%s", scheme.toStdString().c_str(),
                 inBackground ? " in the background" : "");
    return true;
}

namespace {

// A local file or folder to the file opener, else to xdg-open.
bool openLocalPath(const std::string& path) {
    std::function<bool(const std::string&)> opener;
    {
        std::lock_guard guard(openerMutex());
        opener = installedFileOpener();
    }
    if (opener) return opener(path);
    // "--" is not understood by xdg-open; an absolute path never reads as an option.
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(path, error).string();
    if (!QProcess::startDetached("xdg-open", QStringList{QString::fromStdString(absolute)})) {
        LUM_LOG_WARN("xdg-open could not be started");
        return false;
    }
    return true;
}

bool openFolderOf(const std::string& path) {
    std::error_code error;
    // Normalising first makes "docs/../a.txt" under /home yield /home rather than /home/docs/.. as
    // its folder. A path ending in a slash yields that directory itself.
    const auto folder = std::filesystem::absolute(path, error).lexically_normal().parent_path();
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return false;
    LUM_LOG_INFO("the file's folder opens instead");
    return openLocalPath(folder.string());
}

}  // namespace

bool openFile(const std::string& path) {
    std::error_code error;
    // The error_code overload turns a failed lookup into false instead of an exception.
    // Directories are refused here, though openLocalPath takes them from openFolderOf.
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return false;
    return openLocalPath(path);
}

void setFileOpener(std::function<bool(const std::string&)> opener) {
    std::lock_guard guard(openerMutex());
    installedFileOpener() = std::move(opener);
}

bool showItemInFileManager(const std::string& path) {
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error)) return false;
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!hasSessionBus()) {
        LUM_LOG_WARN("no session bus: the file manager cannot be asked to show a file");
        return openFolderOf(path);
    }
    // One connection per bus address, so a bus named later (a new session) is reached too.
    QDBusConnection bus = QDBusConnection::connectToBus(address, "lumoro-workspace:" + address);
    if (!bus.isConnected()) {
        LUM_LOG_WARN("the session bus cannot be reached: the file manager is not asked");
        return openFolderOf(path);
    }
    const std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
    const QString uri = QUrl::fromLocalFile(QString::fromStdString(absolute)).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    // ShowItems takes a list of URIs and then a startup id; the arguments must keep this order and
    // these types to match its signature.
    call << QStringList{uri} << QString();
    call.setAutoStartService(true);
    // send() queues the message without waiting for a reply, so true does not prove that a file
    // manager showed anything.
    if (!bus.send(call)) {
        LUM_LOG_WARN("the file manager could not be asked to show a file");
        return false;
    }
    return true;
}

}  // namespace plat::workspace
