/*
 * Sends the files of a drop into the conversation a screen shows. sendDraggedFiles() first asks
 * whether the conversation takes messages, then sorts the paths with check(), and only then hands
 * the ready ones to the screen one by one. The Outcome collects full paths for what was sent and
 * bare names for what was not, and those names feed up to two alerts at the end.
 */
#include "app/DraggedFilesSender.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/screens/ConversationScreen.h"
#include "chat/engine/ConversationRules.h"
#include "foundation/FileUtils.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "schema/Schema.h"

namespace lumoro {

namespace {

// "Photo.JPG" gives "jpg". A name that is only a dot and letters, such as ".png", has no extension
// for std::filesystem and gives an empty string.
std::string lowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension;
}

// A path that ends in a slash has an empty filename, so the whole path stands in and the alert
// still names something.
std::string nameOf(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

DraggedFilesSender::Check DraggedFilesSender::check(const std::string& path) {
    struct stat info {};
    // stat follows links: a dangling one reads as missing, as does a path gone.
    if (::stat(path.c_str(), &info) != 0) return Check::Missing;
    if (!S_ISREG(info.st_mode)) return Check::NotRegular;
    // The limit is exclusive: a file of exactly kMaxFileSize bytes is already too large.
    if (uint64_t(info.st_size) >= kMaxFileSize) return Check::TooLarge;
    // Opening without blocking: a special file swapped in since stat() cannot hang us.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Check::Unreadable;
    struct stat opened {};
    // fstat() asks about the file actually opened, not about whatever the path names by now.
    const bool same = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    ::close(fd);
    return same ? Check::Ready : Check::NotRegular;
}

bool DraggedFilesSender::isImage(const std::string& path) {
    const std::vector<std::string> images = imageTypes();
    return std::find(images.begin(), images.end(), lowerExtension(path)) != images.end();
}

DraggedFilesSender::Outcome DraggedFilesSender::sendDraggedFiles(const std::vector<std::string>& paths,
                                                                 ConversationScreen& screen, bool asDocument) {
    Outcome outcome;
    const ConversationPtr dialog = screen.dialog();
    // A dialog whose peer is not set skips the permission test and goes on to the files.
    if (!dialog || (dialog->peer && !canSendMessage(*dialog))) {
        LUM_LOG_INFO("a drop into a conversation that cannot take messages sends nothing");
        return outcome;
    }
    // Set before any file is looked at, so a drop whose files are all refused still counts as
    // accepted.
    outcome.accepted = true;
    std::vector<std::string> ready;
    for (const std::string& path : paths) {
        switch (check(path)) {
            case Check::Ready: ready.push_back(path); break;
            case Check::TooLarge: outcome.tooLarge.push_back(nameOf(path)); break;
            case Check::Missing:
            case Check::NotRegular:
            case Check::Unreadable:
                LUM_LOG_WARN("a dropped path that is no readable file is not sent: \"%s\"", path.c_str());
                outcome.refused.push_back(nameOf(path));
                break;
        }
    }
    // Sending starts after every path has been checked. A file the screen itself turns down joins
    // the refused ones, so both kinds share one alert.
    for (const std::string& path : ready) {
        // Only a known image type goes as a picture, and only when documents were not asked for.
        if (screen.sendFile(path, asDocument || !isImage(path)))
            outcome.sent.push_back(path);
        else
            outcome.refused.push_back(nameOf(path));
    }
    if (!outcome.tooLarge.empty()) alert_bad_files(outcome.tooLarge);
    if (!outcome.refused.empty()) {
        std::string pattern = LocalizedStringTable::lookup("Conversation.Send.FilesRefused");
        // The first %@ gives way to the names, so "a.txt" and "b.txt" appear as "a.txt, b.txt". A
        // translation without the mark is shown as it is.
        const size_t at = pattern.find("%@");
        alert(LocalizedStringTable::lookup("Alert.Error"),
              at == std::string::npos ? pattern : pattern.replace(at, 2, joined(outcome.refused)));
    }
    return outcome;
}

}  // namespace lumoro
