// The session's company directory: fetched once per session, kept as an
// immutable snapshot (with its look-up table) that readers on any thread
// share, its reply cached as "company_directory_<call id>" in the card
// folder; the signed-in user's own record; group records; and the pictures
// of directory paths cached under the MD5 of their path.

#include <cctype>
#include <fstream>

#include "bizcard/businessCardUtils.h"

#include "DecodedPictures.h"
#include "directory/search/DDSearch.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/core/MoveIntoPlace.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Image.h"
#include "service/HttpClient.h"
#include "service/ServiceSettings.h"
#include "service/lumRestfulAPI.h"

namespace fs = std::filesystem;

namespace lumoro {

// One directory and, for every key, the first user (in directory order)
// whose account id or extension it is. Never changed once made.
struct businessCardUtils::DirectorySnapshot {
    std::shared_ptr<lumCompanyDirectory> directory;
    std::unordered_map<std::string, lumDirectoryUserPtr> firstByKey;

    explicit DirectorySnapshot(std::shared_ptr<lumCompanyDirectory> held) : directory(std::move(held)) {
        if (!directory || !directory->users) return;
        firstByKey.reserve(directory->users->size() * 2);
        for (const lumDirectoryUserPtr& user : *directory->users) {
            // A user without an account id (null in the reply) is never found.
            if (!user || !user->lumUserId_ || user->lumUserId_->empty()) continue;
            firstByKey.emplace(*user->lumUserId_, user);
            if (user->ext && !user->ext->empty()) firstByKey.emplace(*user->ext, user);
        }
    }
};

namespace {

bool isServiceNumberOrShort(const std::string& key) {
    return key.rfind("788", 0) == 0 || key.rfind("799", 0) == 0 || key.size() <= 4;
}

bool isPlainId(const std::string& text) {
    if (text.empty() || text == "." || text == "..") return false;
    for (const char c : text)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// A picture path of the directory goes after the service's download root:
// letters, digits, "-", "_", "." and "/" only, and no ".." step, so no
// directory entry steers the request elsewhere.
bool isFetchablePicturePath(const std::string& path) {
    if (path.empty()) return false;
    for (const char c : path)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '/')) return false;
    const std::string framed = "/" + path + "/";
    return framed.find("/../") == std::string::npos;
}

std::string pictureExtension(const std::string& path) {
    if (path.find(".jpg") != std::string::npos) return ".jpg";
    if (path.find(".gif") != std::string::npos) return ".gif";
    if (path.find(".png") != std::string::npos) return ".png";
    return ".jpg";
}

}  // namespace

std::shared_ptr<lumCompanyDirectory> businessCardUtils::companyDirectory() const {
    std::lock_guard lock(directoryMutex_);
    return directory_ ? directory_->directory : nullptr;
}

void businessCardUtils::setCompanyDirectory(std::shared_ptr<lumCompanyDirectory> directory) {
    // The search answers from the directory held now, never an older one.
    DDSearch::instance().directoryChanged(directory);
    auto snapshot = directory ? std::make_shared<const DirectorySnapshot>(std::move(directory)) : nullptr;
    std::lock_guard lock(directoryMutex_);
    directory_ = std::move(snapshot);
}

std::shared_ptr<lumDirectoryUser> businessCardUtils::getUserInfo(const std::string& key) {
    std::shared_ptr<const DirectorySnapshot> snapshot;
    {
        std::lock_guard lock(directoryMutex_);
        snapshot = directory_;
    }
    if (snapshot) {
        auto found = snapshot->firstByKey.find(key);
        if (found != snapshot->firstByKey.end()) return found->second;
    }
    if (key.empty() || !isServiceNumberOrShort(key)) return nullptr;
    auto placeholder = std::make_shared<lumDirectoryUser>();
    placeholder->lumUserId_ = key;
    placeholder->firstname = key;
    placeholder->lumorophone = key;
    placeholder->lastname = "";
    placeholder->displayname = "";
    return placeholder;
}

void businessCardUtils::handleDirectoryReply(const std::string& callId, const plat::Value& reply,
                                             const std::optional<std::string>& error, const Done& done) {
    if (error) {
        LUM_LOG_ERROR("Call getCompanyDirectory error, %s", error->c_str());
        return;
    }
    if (!reply.is_object() || !reply.contains("response")) {
        LUM_LOG_WARN("the company directory reply has no response: the held directory stays");
        return;
    }
    // A reply that says it failed keeps the directory held and its file.
    const plat::Value& response = reply["response"];
    const bool failed = !response.is_object() ||
                        (reply.contains("status") && reply["status"].is_string() && reply["status"] != "ok") ||
                        (response.contains("status") && response["status"].is_string() && response["status"] != "ok");
    if (failed) {
        LUM_LOG_WARN("the company directory reply reports a failure: the held directory stays");
        return;
    }
    // Without its list of users the reply would replace the held directory, and its file, with an empty one.
    if (!response.contains("users") || !response["users"].is_array()) {
        LUM_LOG_WARN("the company directory reply holds no list of users: the held directory stays");
        return;
    }
    if (isPlainId(callId)) writeDictionaryAsJsonToFile(reply, "company_directory_" + callId, kCardFiles);
    auto directory = lumCompanyDirectory::decodeCompanyDirectoryFromDictionary(reply);
    setCompanyDirectory(directory);
    LUM_LOG_INFO("company directory of %zu users loaded", directory && directory->users ? directory->users->size() : size_t(0));
    // The open screens take the names it holds now (a colleague renamed since the last read).
    Notification::performObject(COMPANY_DIRECTORY_CHANGED);
    if (done) done(directory != nullptr);
}

void businessCardUtils::refreshCompanyDirectory(Done done) {
    if (!parts_.api) return;
    const std::string callId = parts_.callId ? parts_.callId() : std::string();
    const uint64_t session = session_;
    std::weak_ptr<int> alive = alive_;
    parts_.api->getPbxCompanyDirectory(callId, [this, alive, session, callId, done](
                                                   const plat::Value& reply, const std::optional<RestError>& error) {
        if (alive.expired() || session != session_) return;
        handleDirectoryReply(callId, reply, error ? std::optional<std::string>(error->message) : std::nullopt, done);
    });
}

// While nothing is held the kept reply of this call id serves (an offline
// session has nothing else) until the service answers.
void businessCardUtils::getCompanyDirectory(Done done) {
    if (companyDirectory()) {
        if (done) done(true);
        return;
    }
    const std::string callId = parts_.callId ? parts_.callId() : std::string();
    if (isPlainId(callId)) {
        std::optional<plat::Value> kept = readDictionaryFromJsonFile("company_directory_" + callId, kCardFiles);
        if (kept && kept->is_object() && kept->contains("response") && (*kept)["response"].is_object())
            setCompanyDirectory(lumCompanyDirectory::decodeCompanyDirectoryFromDictionary(*kept));
    }
    refreshCompanyDirectory(std::move(done));
}

void businessCardUtils::clear() {
    ++session_;
    picturesFailed_.clear();
    setCompanyDirectory(nullptr);
    setMLumoroUserInfo(nullptr);
    groups_.clear();
}

void businessCardUtils::refreshPbxLumoroUserInfo(const std::string& callId, IntFlag done) {
    if (!parts_.api) return;
    std::weak_ptr<int> alive = alive_;
    parts_.api->getPbxLumoroUserInfo(callId, [this, alive, done](const plat::Value& reply,
                                                                const std::optional<RestError>& error) {
        if (alive.expired()) return;
        if (error) {
            LUM_LOG_ERROR("Call getLumoroUserInfo failed, %s", error->message.c_str());
            return;
        }
        const plat::Value* response = reply.is_object() && reply.contains("response") ? &reply["response"] : nullptr;
        if (!response || !response->is_object() || response->value("status", plat::Value()) != "ok") return;
        std::shared_ptr<lumDirectoryUser> user;
        if (response->contains("user") && (*response)["user"].is_object())
            user = lumDirectoryUser::decodeDirectoryUserFromDictionary((*response)["user"]);
        if (user) setMLumoroUserInfo(user);
        if (done) done(user ? 1 : 0);
    });
}

std::shared_ptr<const DirectoryUserRecord> businessCardUtils::mLumoroUserInfo() const {
    std::lock_guard lock(directoryMutex_);
    return ownUser_;
}

void businessCardUtils::setMLumoroUserInfo(std::shared_ptr<const DirectoryUserRecord> user) {
    std::lock_guard lock(directoryMutex_);
    ownUser_ = std::move(user);
}

// Each group is asked once per session; answers for a group already asked
// wait for that one reply.
void businessCardUtils::getGroupInfo(const std::string& groupId, GroupAnswer answer) {
    if (!isAskableGroupId(groupId) || !parts_.api) {
        LUM_LOG_WARN("group id of %zu characters is not asked for: not letters, digits and dashes", groupId.size());
        if (answer) answer(false, nullptr);
        return;
    }
    GroupRecord& known = groups_[groupId];
    if (known.answered) {
        if (answer) answer(known.found, known.reply);
        return;
    }
    const bool asked = !known.waiting.empty();
    known.waiting.push_back(std::move(answer));
    if (asked) return;
    const uint64_t session = session_;
    std::weak_ptr<int> alive = alive_;
    parts_.api->getWebSocketGroupUuid(groupId, [this, alive, session, groupId](const plat::Value& reply,
                                                                              const std::optional<RestError>& error) {
        if (alive.expired() || session != session_) return;
        const bool found = !error && reply.is_object() && !reply.empty();
        GroupRecord& record = groups_[groupId];
        record.answered = true;
        record.found = found;
        record.reply = found ? reply : plat::Value();
        std::vector<GroupAnswer> waiting = std::move(record.waiting);
        record.waiting.clear();
        for (const GroupAnswer& waiter : waiting)
            if (waiter) waiter(found, record.reply);
    });
}

std::string businessCardUtils::getUserHeadImageURL(const std::string& path) const {
    if (!parts_.api) return {};
    return parts_.api->mDownloadUrlRoot() + path;
}

fs::path businessCardUtils::directoryPictureFile(const std::string& path) const {
    return getFolderPathForFileType(kCardFiles) / (lumRestfulAPI::stringMD5(path) + pictureExtension(path));
}

plat::ImagePtr businessCardUtils::getDirectoryImageFromFileOrDownload(const std::string& path, ImageAnswer answer) {
    if (path.empty()) return nullptr;
    const fs::path file = directoryPictureFile(path);
    std::error_code failed;
    if (fs::exists(file, failed)) {
        plat::ImagePtr image = decodedPictures_->picture(file);
        if (answer) answer(image);
        return image;
    }
    if (!isFetchablePicturePath(path) || picturesFailed_.contains(path)) {
        if (!isFetchablePicturePath(path))
            LUM_LOG_WARN("a directory picture path of %zu characters is not fetched: not a plain path", path.size());
        if (answer) answer(nullptr);
        return nullptr;
    }
    auto& waiting = picturesInFlight_[path];
    waiting.push_back(std::move(answer));
    if (waiting.size() == 1) fetchDirectoryPicture(path, file);
    return nullptr;
}

// Only a 2xx answer whose bytes make a picture is kept: an error page never
// becomes a user's picture. A failed fetch is not tried again this session,
// so rows drawn again and again do not ask again and again.
void businessCardUtils::fetchDirectoryPicture(const std::string& path, const fs::path& file) {
    HttpRequest request;
    request.url = getUserHeadImageURL(path);
    request.timeoutSeconds = 20;
    // The pictures come from the organisation's service, trusted as its other requests are.
    request.caFile = settings::stringSetting(settings::kCaFile);
    std::weak_ptr<int> alive = alive_;
    const uint64_t session = session_;
    auto finish = [this, alive, session, path, file](const HttpResponse& response, const std::optional<RestError>& error) {
        if (alive.expired()) return;
        plat::ImagePtr image;
        if (error) {
            LUM_LOG_ERROR("error%s", error->message.c_str());
        } else if (response.status < 200 || response.status >= 300) {
            LUM_LOG_ERROR("error: the picture %s was answered with HTTP %ld", path.c_str(), response.status);
        } else if (!(image = plat::Image::fromData(response.body))) {
            LUM_LOG_ERROR("error: the answer for the picture %s is no picture", path.c_str());
        } else {
            const fs::path partial = file.string() + ".part";
            std::error_code failed;
            std::ofstream(partial, std::ios::binary | std::ios::trunc) << response.body;
            plat::moveIntoPlace(partial, file, failed);
            if (failed) LUM_LOG_ERROR("the picture %s could not be cached: %s", path.c_str(), failed.message().c_str());
        }
        if (!image && session == session_) picturesFailed_.insert(path);
        std::vector<ImageAnswer> waiting = std::move(picturesInFlight_[path]);
        picturesInFlight_.erase(path);
        for (const ImageAnswer& answer : waiting)
            if (answer) answer(image);
    };
    if (!parts_.http || request.url.empty()) {
        plat::dispatchMain([finish] { finish(HttpResponse{}, RestError{}); });
        return;
    }
    parts_.http->start(std::move(request), finish);
}

}  // namespace lumoro
