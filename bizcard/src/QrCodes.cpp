// A card's QR picture: made by the card service for a text, fetched from the
// legacy picture host into the QR folder.

#include "bizcard/businessCardUtils.h"
#include "platform/core/Log.h"
#include "service/HttpClient.h"
#include "service/UrlEncoding.h"
#include "service/bizcardRestfullAPI.h"

namespace fs = std::filesystem;

namespace lumoro {

void businessCardUtils::downloadImageFile(const fs::path& path, const std::string& url, UrlDone done) {
    if (path.filename() == "Documents" || (path.filename().empty() && path.parent_path().filename() == "Documents")) {
        LUM_LOG_ERROR("Bad destination path %s. Try to destroy Documents folder. Skip", path.string().c_str());
        return;
    }
    if (!parts_.http) return;
    HttpRequest request;
    request.url = url;
    request.downloadFile = path.string() + ".part";
    request.timeoutSeconds = 60;
    parts_.http->start(std::move(request), [path, done](const HttpResponse& response, const std::optional<RestError>& error) {
        const fs::path partial = path.string() + ".part";
        std::error_code failed;
        std::optional<std::string> problem;
        if (error) problem = error->message;
        else if (response.status < 200 || response.status >= 300) problem = "HTTP " + std::to_string(response.status);
        if (!problem) fs::rename(partial, path, failed);
        if (failed) problem = failed.message();
        if (problem) {
            fs::remove(partial, failed);
            LUM_LOG_ERROR("downloadImageFile %s failed, error: %s", path.string().c_str(), problem->c_str());
        }
        if (done) done(problem);
    });
}

std::string businessCardUtils::generateBizcardQrcode(const std::optional<std::string>& given, const std::string& key,
                                                     UrlDone done) {
    (void)key;  // the picture is not uploaded: the image cache gives no picture to upload
    std::string name, text;
    if (given && !given->empty()) {
        name = *given;
        text = name;
        for (size_t at; (at = text.find(".jpg")) != std::string::npos;) text.erase(at, 4);
    } else {
        text = genRandStringLength(10);
        name = text + ".jpg";
    }
    const std::optional<fs::path> file = fileInKind(name, kQrcodes);
    if (!file || !parts_.cards) {
        LUM_LOG_ERROR("download qrcode failed. %zu characters are no picture name.", name.size());
        return name;
    }
    std::weak_ptr<int> alive = alive_;
    parts_.cards->generateQrcode("bizcard", text, [this, alive, file = *file, name, done](
                                                      const plat::Value& reply, const std::optional<RestError>& error) {
        if (alive.expired() || error || !reply.is_object() || reply.value("status", plat::Value()) != "ok") return;
        downloadImageFile(file, getImageFileDownloadRoot() + url::encodeComponent(name), [done](const std::optional<std::string>& problem) {
            if (problem) {
                LUM_LOG_ERROR("download qrcode failed. %s.", problem->c_str());
                if (done) done(problem);
            }
        });
    });
    return name;
}

}  // namespace lumoro
