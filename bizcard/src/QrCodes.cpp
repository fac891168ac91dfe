// A card's QR picture: made by the card service for a text, fetched from the
// legacy picture host into the QR folder and offered to the file store.

#include "bizcard/businessCardUtils.h"
#include "media/filestore/qorbUtils.h"
#include "platform/core/Log.h"
#include "platform/core/MoveIntoPlace.h"
#include "platform/ui/Image.h"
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
        if (!problem) plat::moveIntoPlace(partial, path, failed);
        if (failed) problem = failed.message();
        if (problem) {
            fs::remove(partial, failed);
            LUM_LOG_ERROR("downloadImageFile %s failed, error: %s", path.string().c_str(), problem->c_str());
        }
        if (done) done(problem);
    });
}

namespace {

constexpr int kQrcodeCategory = 1;

// Escapes what may not stand in a URL as it is (spaces, quotes, brackets,
// bytes beyond ASCII); the URL's own delimiters and escapes stay.
std::string escapedUrl(const std::string& url) {
    static const std::string kUnsafe = " \"<>\\^`{|}";
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : url) {
        if (c < 0x21 || c > 0x7E || kUnsafe.find(char(c)) != std::string::npos) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

}  // namespace

void businessCardUtils::downloadFile(const fs::path& path, const std::string& url, UrlDone done) {
    downloadImageFile(path, escapedUrl(url), std::move(done));
}

plat::ImagePtr businessCardUtils::getQrcodeFromFileOrDownload(const std::string& name, const std::string& key,
                                                              ImageAnswer done) {
    const std::optional<fs::path> file = fileInKind(name, kQrcodes);
    if (!file) {
        LUM_LOG_ERROR("a QR picture name of %zu characters is no file name", name.size());
        return nullptr;
    }
    if (plat::ImagePtr picture = plat::Image::fromFile(*file)) return picture;
    std::weak_ptr<int> alive = alive_;
    getBaseS3().downloadFile(name, "image/jpeg", kQrcodes, kQrcodeCategory, key,
                             [alive, file = *file, done](const plat::Value&, const std::optional<FileStoreError>& error) {
                                 if (alive.expired() || error || !done) return;
                                 if (plat::ImagePtr picture = plat::Image::fromFile(file)) done(picture);
                             });
    return nullptr;
}

// The picture is in the QR folder: it goes to the file store when it loads.
void businessCardUtils::uploadQrcode(const std::string& name, const std::string& key, UrlDone done) {
    const std::optional<fs::path> file = fileInKind(name, kQrcodes);
    if (!file || !plat::Image::fromFile(*file)) {
        LUM_LOG_ERROR("call download qrcode %s image file error the picture does not load,", name.c_str());
        if (done) done(std::string("the QR picture does not load"));
        return;
    }
    std::weak_ptr<int> alive = alive_;
    getBaseS3().uploadFile(name, "image/jpeg", kQrcodes, kQrcodeCategory, key,
                           [alive, name, done](const plat::Value&, const std::optional<FileStoreError>& error) {
                               if (error)
                                   LUM_LOG_ERROR("Upload qrcode %s image file to S3 error %s (%d),", name.c_str(),
                                                 error->domain.c_str(), error->code);
                               else
                                   LUM_LOG_INFO("Upload qrcode %s image file to S3 successfule", name.c_str());
                               if (!alive.expired() && done) done(std::nullopt);
                           });
}

std::string businessCardUtils::generateBizcardQrcode(const std::optional<std::string>& given, const std::string& key,
                                                     UrlDone done) {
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
    parts_.cards->generateQrcode("bizcard", text, [this, alive, file = *file, name, key, done](
                                                      const plat::Value& reply, const std::optional<RestError>& error) {
        if (alive.expired() || error || !reply.is_object() || reply.value("status", plat::Value()) != "ok") return;
        downloadImageFile(file, getImageFileDownloadRoot() + url::encodeComponent(name),
                          [this, alive, name, key, done](const std::optional<std::string>& problem) {
                              if (alive.expired()) return;
                              if (problem) {
                                  LUM_LOG_ERROR("download qrcode failed. %s.", problem->c_str());
                                  if (done) done(problem);
                                  return;
                              }
                              uploadQrcode(name, key, done);
                          });
    });
    return name;
}

}  // namespace lumoro
