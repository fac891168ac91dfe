// Lists of files sent one at a time through the conversation screen.
#include <algorithm>
#include <filesystem>
#include <mutex>

#include "chat/engine/ConversationRules.h"
#include "chat/engine/MessageSender.h"
#include "foundation/FileUtils.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace lumoro {

namespace {

// Exactly 1 GiB (1024 * 1024 * 1024 bytes); a file of this size is already refused, one byte less
// is accepted.
constexpr uint64_t kMaxFileSize = 1073741824;

std::mutex& screenMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<ConversationFiles>& installedScreen() {
    static auto* held = new std::shared_ptr<ConversationFiles>();
    return *held;
}
std::shared_ptr<ConversationFiles> screen() {
    // The caller gets its own reference, so the screen stays alive during a send even if another
    // is installed meanwhile.
    std::lock_guard lock(screenMutex());
    return installedScreen();
}

// Names of the files refused for their size, until they are reported (main thread).
std::vector<std::string>& wrongFiles() {
    static auto* names = new std::vector<std::string>();
    return *names;
}

bool isPicture(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // Drops the leading dot, so "Photo.JPG" is compared as "jpg".
    if (!extension.empty()) extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "png" || extension == "tiff" || extension == "jpeg" || extension == "jpg";
}

// Sends the file at index and leaves the rest to next, which runs with index + 1 when the screen
// reports completion or a file is skipped. Files therefore go out in list order, and a screen that
// does not call done stops the list there.
void sendFrom(std::shared_ptr<std::vector<std::string>> paths, size_t index, bool asDocument) {
    if (index >= paths->size()) {
        // Refused names are reported together at the end of the list; clearing them keeps them out
        // of the next report.
        if (!wrongFiles().empty()) {
            alert_bad_files(wrongFiles());
            wrongFiles().clear();
        }
        return;
    }
    auto next = [paths, index, asDocument] { sendFrom(paths, index + 1, asDocument); };
    const std::filesystem::path path = (*paths)[index];
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // Missing paths, unreadable ones and folders are passed over without being reported.
    if (error || !std::filesystem::exists(status) || std::filesystem::is_directory(status)) return next();
    const auto size = std::filesystem::file_size(path, error);
    if (error) return next();
    if (size >= kMaxFileSize) {
        wrongFiles().push_back(path.filename().string());
        return next();
    }
    // Asked for again with each file, so a screen installed midway takes the remaining ones.
    auto target = screen();
    if (!target) {
        LUM_LOG_WARN("no conversation screen takes files; %s is not sent", path.filename().string().c_str());
        return next();
    }
    // The next file follows on the main queue once the screen has sent this one.
    auto done = [next] { plat::dispatchMain(next); };
    // The extension alone decides what is a picture; the content is not read here.
    if (asDocument || !isPicture(path)) {
        target->sendDocument(path.string(), done);
    } else {
        target->sendImage(path.string(), std::nullopt, done);
    }
}

}  // namespace

void MessageSender::setConversationFiles(std::shared_ptr<ConversationFiles> files) {
    std::lock_guard lock(screenMutex());
    installedScreen() = std::move(files);
}

void MessageSender::sendFilesByPath(const std::vector<std::string>& paths,
                                    const std::shared_ptr<TL_conversation>& dialog, bool asDocument) {
    (void)dialog;
    // Shared by the callbacks of each step, so the list outlives this call and is not copied per
    // file.
    auto list = std::make_shared<std::vector<std::string>>(paths);
    // wrongFiles() has no lock and belongs to the main thread, so the list starts there.
    plat::runOnMainQueue([list, asDocument] { sendFrom(list, 0, asDocument); });
}

bool MessageSender::sendDraggedFiles(const DraggedFiles& dragged, const std::shared_ptr<TL_conversation>& dialog,
                                     bool asDocument) {
    if (!dialog || !canSendMessage(*dialog)) return false;
    // File names win over image data when a drag carries both.
    if (!dragged.fileNames.empty()) {
        sendFilesByPath(dragged.fileNames, dialog, asDocument);
    } else if (dragged.imageData) {
        if (auto target = screen()) target->sendImage(std::nullopt, dragged.imageData, [] {});
    }
    // True says that the dialog accepts messages, even when the drag held nothing to send.
    return true;
}

}  // namespace lumoro
