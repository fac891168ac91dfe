/*
 * Keeps pictures as files in one folder and reads and writes them on a global queue, so that a
 * save or load returns to its caller at once. The calls that take a name check it, turn it into a
 * path and pass it to the path versions, which do the work. Completions run on that queue, not on
 * the caller's thread. clearCache differs: it empties the folder and the shared memory cache on
 * the calling thread.
 */
#include "media/images/ImageStorage.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "foundation/FileUtils.h"
#include "foundation/images/ImageUtils.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "store/CardFolders.h"
#include "uikit/images/ImageCache.h"

namespace fs = std::filesystem;

namespace lumoro {

namespace {

// Reads and writes of different pictures run side by side.
const plat::DispatchQueuePtr& imageQueue() {
    // The pointer is never freed, so it stays valid while other statics are destroyed at exit.
    static auto* queue = new plat::DispatchQueuePtr(plat::DispatchQueue::global());
    return *queue;
}

// Writes to a neighbouring .saving file and renames it over the target, so a reader finds the old
// file or the complete new one, not a half-written one.
void writeAtomically(const fs::path& path, const std::string& data) {
    fs::path temporary = path;
    temporary += ".saving";
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        // The stream keeps its error state, so this one test also catches a failed open or write.
        if (!out.flush()) {
            LUM_LOG_WARN("picture store: cannot write %s", path.string().c_str());
            fs::remove(temporary, ec);
            return;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) fs::remove(temporary, ec);
}

// Compares and does not correct: a name that bareFileName would change is refused, not quietly
// stored under another name.
bool isBareImageName(const std::string& name) { return !name.empty() && card_folders::bareFileName(name) == name; }

}  // namespace

fs::path ImageStorage::folder() { return fs::path(FileUtils::path()); }

// Saving and loading by name both come through here, so a changed ending would leave files already
// stored out of reach by name.
fs::path ImageStorage::pathOfName(const std::string& name) { return folder() / (name + ".tiff"); }

void ImageStorage::saveImageWithName(const std::string& name, plat::ImagePtr image, std::function<void()> completion) {
    if (!isBareImageName(name)) {
        LUM_LOG_ERROR("picture store: refused a name that is no bare file name");
        // A refused name still gets its completion, on the queue as usual, so a caller waiting for
        // it is not left hanging.
        if (completion) imageQueue()->async(std::move(completion));
        return;
    }
    saveImageWithPath(pathOfName(name), std::move(image), std::move(completion));
}

// The completion carries no result: it runs whether or not the file was written, and a failure
// shows only in the log.
void ImageStorage::saveImageWithPath(const fs::path& path, plat::ImagePtr image, std::function<void()> completion) {
    imageQueue()->async([path, image = std::move(image), completion = std::move(completion)] {
        std::optional<std::string> jpeg = image ? compressImage(*image, kJpegFactor) : std::nullopt;
        if (jpeg) writeAtomically(path, *jpeg);
        else LUM_LOG_WARN("picture store: nothing to write for %s", path.filename().string().c_str());
        if (completion) completion();
    });
}

void ImageStorage::loadFile(const std::string& name, Loaded completion) {
    if (!isBareImageName(name)) {
        LUM_LOG_ERROR("picture store: refused a name that is no bare file name");
        imageQueue()->async([completion = std::move(completion)] {
            if (completion) completion(std::nullopt);
        });
        return;
    }
    loadFileWithPath(pathOfName(name), std::move(completion));
}

void ImageStorage::loadFileWithPath(const fs::path& path, Loaded completion) {
    imageQueue()->async([path, completion = std::move(completion)] {
        // Stays without a value when the file cannot be opened; an existing file of zero bytes
        // gives an empty string, so the two can be told apart.
        std::optional<std::string> data;
        std::ifstream in(path, std::ios::binary);
        if (in) data = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (completion) completion(data);
    });
}

void ImageStorage::clearCache() {
    std::error_code ec;
    fs::path cacheFolder = folder();
    if (!cacheFolder.empty()) {
        // The folder itself goes with its contents, so it is made again at once.
        fs::remove_all(cacheFolder, ec);
        fs::create_directories(cacheFolder, ec);
    }
    ImageCache::sharedManager().clear();
}

}  // namespace lumoro
