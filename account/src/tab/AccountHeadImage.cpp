/*
 * Finds a head image by its path on the server, first in a folder on disk and then by download,
 * and hands the decoded picture to a completion. cacheFile gives the same file name for the same
 * path, load tries that file, and a download that decodes is written there through keepPicture for
 * the next load. The completion gets null for an empty path and is not called when a download
 * fails or yields no picture.
 */
#include "account/tab/AccountHeadImage.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "service/HttpClient.h"
#include "service/LogRedactor.h"
#include "service/ServiceSettings.h"
#include "service/lumRestfulAPI.h"
#include "platform/core/StandardFolders.h"

namespace fs = std::filesystem;

namespace lumoro {

namespace {

// Written beside and renamed over, so a reader never sees half a picture.
bool keepPicture(const fs::path& file, const std::string& bytes) {
    plat::folders::ensure(file.parent_path());
    // The temporary file lies in the target's own folder because rename cannot cross file systems.
    fs::path temp = file;
    temp += ".part";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t written = 0;
    // write may take fewer bytes than asked, so the loop goes on from what is already written. An
    // early end leaves written short, and the size check below then drops the temporary file.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    ::close(fd);
    if (written != bytes.size() || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

fs::path AccountHeadImage::cacheFile(const fs::path& cardFolder, const std::string& picturePath) {
    std::string extension = ".jpg";
    // The first kind found anywhere in the path wins, in this order: "a.png" gives .png, while
    // "a.webp" keeps the .jpg set above.
    for (const char* kind : {".jpg", ".gif", ".png"}) {
        if (picturePath.find(kind) != std::string::npos) {
            extension = kind;
            break;
        }
    }
    return cardFolder / (lumRestfulAPI::stringMD5(picturePath) + extension);
}

void AccountHeadImage::load(const std::string& picturePath, const fs::path& cardFolder,
                            const std::string& downloadRoot, Completion completion) {
    if (picturePath.empty()) return completion(nullptr);
    const fs::path file = cacheFile(cardFolder, picturePath);
    std::error_code error;
    if (fs::is_regular_file(file, error)) {
        if (auto picture = plat::Image::fromFile(file)) return completion(picture);
        LUM_LOG_WARN("the cached head image %s is no picture; fetching it again", file.filename().c_str());
    }
    HttpRequest request;
    request.url = downloadRoot + picturePath;
    request.caFile = settings::stringSetting(settings::kCaFile);
    request.maxBodyBytes = kLargestServiceReply;
    HttpClient::shared().start(std::move(request), [file, completion](const HttpResponse& response,
                                                                      const std::optional<RestError>& failure) {
        if (failure) {
            LUM_LOG_WARN("head image download failed: %s", redact::clean(failure->message).c_str());
            return;
        }
        // Decoding comes before keeping, so a body that is no picture does not reach the cache. A
        // failed write costs only another download later, as the completion still runs.
        auto picture = response.status == 200 ? plat::Image::fromData(response.body) : nullptr;
        if (!picture) {
            LUM_LOG_WARN("head image download gave no picture (HTTP %ld)", response.status);
            return;
        }
        if (!keepPicture(file, response.body)) LUM_LOG_WARN("cannot keep the head image in %s", file.c_str());
        completion(picture);
    });
}

}  // namespace lumoro
