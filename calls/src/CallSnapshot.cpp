// The video display's snapshot: the composed picture saved as "face.jpg"
// in the user's Documents folder, the face search over the saved file and
// the boxes of the faces found handed to the display, at half the size.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "calls/CallViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"
#include "platform/ui/PixelImages.h"

namespace lumoro {

namespace {

constexpr double kJpegQuality = 0.5;
constexpr int32_t kBoxThickness = 2;

// Writes the bytes to a new file beside `path`, then renames it over `path`:
// a reader sees the old snapshot or the new one, never half of one.
bool writeAtomically(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::path temporary = path;
    temporary += ".XXXXXX";
    std::string pattern = temporary.string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += size_t(n);
    }
    const bool complete = written == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!complete || ::rename(pattern.c_str(), path.c_str()) != 0) {
        ::unlink(pattern.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::filesystem::path CallViewController::snapshotFolder() const {
    return snapshotFolder_ ? *snapshotFolder_ : plat::folders::home() / "Documents";
}

bool CallViewController::faceMarkingRunning() const { return faceSearches_->load() > 0; }

bool CallViewController::getDisplayBuf() {
    const DisplayPicture display = engine().displayPicture();
    if (!display.pixels || display.width <= 0 || display.height <= 0) return false;
    plat::ImagePtr picture =
        plat::imageFromPremultipliedBgra(display.pixels, display.width, display.height, display.width * 4);
    const std::string jpeg = picture ? plat::jpegData(*picture, kJpegQuality) : std::string();
    const std::filesystem::path folder = snapshotFolder();
    const std::filesystem::path path = folder / "face.jpg";
    if (jpeg.empty() || !plat::folders::ensure(folder) || !writeAtomically(path, jpeg)) {
        LUM_LOG_WARN("The video snapshot could not be saved to %s", path.string().c_str());
        return false;
    }
    // The path goes on as UTF-8, whatever characters the home folder has.
    const std::u8string utf8 = path.u8string();
    markFaces(std::string(utf8.begin(), utf8.end()));
    return true;
}

void CallViewController::markFaces(const std::string& path) {
    // Each snapshot's search has boxes of its own; the engine link outlives the screen.
    std::shared_ptr<CallScreenEngine> link = links_.engine;
    std::shared_ptr<std::atomic<int>> running = faceSearches_;
    ++*running;
    plat::DispatchQueue::global()->async([link, running, path] {
        std::array<FaceBox, kFaceBoxCount> boxes{};
        const int found = std::clamp(link->findFaces(path, boxes.data()), 0, kFaceBoxCount);
        for (FaceBox& box : boxes) {
            box.thickness = kBoxThickness;
            box.x /= 2;
            box.y /= 2;
            box.width /= 2;
            box.height /= 2;
        }
        link->drawFaceBoxes(boxes.data(), found);
        --*running;
    });
}

}  // namespace lumoro
