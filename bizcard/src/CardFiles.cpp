// Card and message files between the kind folders and the file store, and
// the versioned names of card files.

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "bizcard/businessCardUtils.h"
#include "foundation/DataEncoding.h"
#include "media/filestore/qorbUtils.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Image.h"
#include "service/HttpClient.h"
#include "service/UrlEncoding.h"
#include "service/lumRestfulAPI.h"
#include "store/CardFolders.h"
#include "store/sqlBase.h"

namespace fs = std::filesystem;

namespace lumoro {
namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string piece;
    std::stringstream stream(text);
    while (std::getline(stream, piece, separator)) pieces.push_back(piece);
    if (!text.empty() && text.back() == separator) pieces.emplace_back();
    if (text.empty()) pieces.emplace_back();
    return pieces;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace

bool businessCardUtils::Contains(const std::string& needle, const std::string& haystack) {
    return lumoro::Contains(needle, haystack);
}

std::string businessCardUtils::contentTypeForUpload(const std::string& name) {
    if (name.find(".json") != std::string::npos) return "text/json";
    if (name.find(".jpg") != std::string::npos) return "image/jpeg";
    if (name.find(".m4a") != std::string::npos) return "audio/m4a";
    if (name.find(".txt") != std::string::npos) return "text/txt";
    return "file/file";
}

void businessCardUtils::uploadImageFileASI(const std::string& name, int category, int kind, const std::string& key,
                                           FileDone done) {
    const std::string type = contentTypeForUpload(name);
    auto answer = [name, done](const plat::Value&, const std::optional<FileStoreError>& error) {
        if (done) done(name, error);
    };
    if (category != 0)
        getBaseS3().uploadFile(name, type, kind, category, key, answer);
    else
        getBaseS3().uploadFile(name, type, kind, key, answer);
}

void businessCardUtils::uploadImageFileASI(const std::string& name, const std::string& data,
                                           const std::string& directory, int number, const std::string& key,
                                           FileDone done) {
    getBaseS3().uploadlocalFile(name, directory, number, key, ByteBuffer(data.begin(), data.end()),
                                [name, done](const plat::Value&, const std::optional<FileStoreError>& error) {
                                    if (done) done(name, error);
                                });
}

void businessCardUtils::uploadFileFromPath(const std::string& name, const fs::path& source, int number,
                                           const std::string& key, FileDone done) {
    getBaseS3().uploadlocalFile(name, source, number, key,
                                [name, done](const plat::Value&, const std::optional<FileStoreError>& error) {
                                    if (done) done(name, error);
                                });
}

// A picture or card file already in its folder is not fetched again; that
// counts as success. A JSON file is always fetched (it may be a newer version).
void businessCardUtils::downloadImage(const std::string& name, int category, int kind, const std::string& key,
                                      Flag done) {
    const std::optional<fs::path> file = fileInKind(name, kind);
    if (!file) {
        LUM_LOG_ERROR("downloading image from amazon s3 error, a name of %zu characters is no file name", name.size());
        if (done) plat::dispatchMain([done] { done(false); });
        return;
    }
    std::error_code failed;
    if (fs::exists(*file, failed) && !Contains(".json", name)) {
        const bool picture = Contains(".jpg", name) || Contains(".png", name);
        if (!picture || plat::Image::fromData(readAll(*file))) {
            LUM_LOG_INFO("File already exist %s skip download.", name.c_str());
            if (done) plat::dispatchMain([done] { done(true); });
            return;
        }
    }
    std::string type;
    if (name.find(".jpg") != std::string::npos) type = "image/jpeg";
    else if (name.find(".json") != std::string::npos) type = "text/json";
    auto answer = [done](const plat::Value&, const std::optional<FileStoreError>& error) {
        if (error)
            LUM_LOG_ERROR("downloading image from amazon s3 error, %s (%d)", error->domain.c_str(), error->code);
        else
            LUM_LOG_INFO("downloading image from amazon s3 successful.");
        if (done) done(!error);
    };
    if (type.empty()) {
        // Other pictures (".png", ".JPG") come from the legacy picture host.
        HttpRequest request;
        request.url = getImageFileDownloadRoot() + url::encodeComponent(name);
        request.downloadFile = *file;
        request.timeoutSeconds = 60;
        parts_.http->start(std::move(request), [file = *file, done](const HttpResponse& response,
                                                                  const std::optional<RestError>& error) {
            const bool ok = !error && response.status >= 200 && response.status < 300;
            if (!ok) {
                std::error_code ignored;
                fs::remove(file, ignored);
            }
            if (done) done(ok);
        });
        return;
    }
    if (category < 1)
        getBaseS3().downloadFile(name, type, kind, key, answer);
    else
        getBaseS3().downloadFile(name, type, kind, category, key, answer);
}

std::string businessCardUtils::generateNextVersionFilename(const std::string& name) {
    std::vector<std::string> pieces = split(name, '_');
    if (pieces.size() < 2) return name;
    std::vector<std::string> dotted = split(pieces.back(), '.');
    if (dotted.size() < 2) return name;
    long version = 0;
    size_t digits = 0;
    while (digits < dotted.front().size() && std::isdigit(static_cast<unsigned char>(dotted.front()[digits])))
        ++digits;
    if (digits > 0 && digits <= 9) version = std::stol(dotted.front().substr(0, digits));
    if (version <= 0) return name;
    std::string next;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) next += pieces[i] + "_";
    return next + std::to_string(version + 1) + "." + dotted.back();
}

std::string businessCardUtils::getFilenamePartWithoutVersion(const std::string& name) {
    return card_folders::getFilenamePartWithoutVersion(name);
}

std::string businessCardUtils::getBizcardUUIDFromImageFilename(const std::string& name) {
    return card_folders::getBizcardUUIDFromImageFilename(name);
}

std::string businessCardUtils::getBizcardThumbnailFilename(const std::string& name) {
    const std::string part = getBizcardUUIDFromImageFilename(name);
    if (part.empty()) return name;
    std::string result;
    size_t from = 0;
    for (size_t at; (at = name.find(part, from)) != std::string::npos; from = at + part.size())
        result += name.substr(from, at - from) + part + "_sm";
    return result + name.substr(from);
}

void businessCardUtils::downloadAndSaveOwnCard(const plat::Value& request) {
    if (!parts_.api || !request.is_object() || !request.contains("uuid") || !request["uuid"].is_string()) return;
    std::weak_ptr<int> alive = alive_;
    parts_.api->getMyboxBizcard(request["uuid"].get<std::string>(), [this, alive](const plat::Value& reply,
                                                                              const std::optional<RestError>& error) {
        if (alive.expired()) return;
        if (error) {
            LUM_LOG_ERROR("call getMyboxBizcard error %s", error->message.c_str());
            return;
        }
        if (!reply.is_object() || reply.value("status", plat::Value()) != "ok") return;
        const plat::Value* item = &reply;
        for (const char* key : {"response", "data", "item"}) {
            item = item->is_object() && item->contains(key) ? &(*item)[key] : nullptr;
            if (!item) return;
        }
        lumBizcardRecord card = lumBizcardRecord::initWithV14BizcardInfoDictionary(*item);
        card.decodingCharacter([](const std::string& text) -> std::optional<std::string> {
            return lumRestfulAPI::decodingCharacter(text);
        });
        const bool named = (card.firstname && !card.firstname->empty()) || (card.lastname && !card.lastname->empty());
        if (named && store()) store()->saveMyBizcard(card);
    });
}

}  // namespace lumoro
