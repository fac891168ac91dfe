// A group's composed picture: the head pictures of up to nine members laid
// out in the group-icon tiles, cached as <kind 1>/<md5 of the group UUID>.jpg.
//
// The member pictures are fetched asynchronously, all at once; only when
// the last has answered are they decoded and composed on the global queue,
// so the main thread never waits for a download or a decode.

#include <fstream>

#include "bizcard/businessCardUtils.h"
#include "foundation/images/GroupIcon.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MoveIntoPlace.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Image.h"
#include "service/HttpClient.h"
#include "service/lumRestfulAPI.h"

namespace fs = std::filesystem;

namespace lumoro {

namespace {

constexpr size_t kMostGroupMembers = 9;
constexpr const char* kDefaultMemberPicture = "/images/uploads/picture_default.jpg";

// The member pictures of one composition, in member order; a failed fetch
// leaves its slot empty and its tile shows the background.
struct MemberPictures {
    std::vector<std::string> bodies;
    size_t outstanding = 0;
};

bool writeWhole(const fs::path& file, const std::string& bytes) {
    const fs::path partial = file.string() + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::error_code ignored;
            fs::remove(partial, ignored);
            return false;
        }
    }
    std::error_code failed;
    plat::moveIntoPlace(partial, file, failed);
    if (failed) fs::remove(partial, failed);
    return !failed;
}

// Decodes the members, lays them out and caches the result; none with fewer
// than two members.
plat::ImagePtr composeAndCache(const std::vector<std::string>& bodies, const fs::path& file) {
    std::vector<GroupMember> members;
    members.reserve(bodies.size());
    for (const std::string& body : bodies) members.emplace_back(body.empty() ? nullptr : plat::Image::fromData(body));
    plat::ImagePtr icon = groupIconWith(members, plat::Color::white(0.5));
    if (!icon) return nullptr;
    // PNG bytes under the ".jpg" name: readers decode by content.
    if (!writeWhole(file, icon->pngData()))
        LUM_LOG_ERROR("the group picture %s could not be cached", file.filename().string().c_str());
    return icon;
}

}  // namespace

fs::path businessCardUtils::groupPictureFile(const std::string& groupUuid) const {
    return getFolderPathForFileType(kCardFiles) / (lumRestfulAPI::stringMD5(groupUuid) + ".jpg");
}

std::vector<std::string> businessCardUtils::groupPictureURLs(const std::vector<std::string>& members) {
    const std::string root = parts_.api ? parts_.api->mDownloadUrlRoot() : std::string();
    std::vector<std::string> urls;
    for (const std::string& member : members) {
        if (urls.size() == kMostGroupMembers) break;
        std::shared_ptr<lumDirectoryUser> user = getUserInfo(member);
        const std::string path = user ? user->getHeadImageFilename().value_or("") : "";
        urls.push_back(path.empty() ? root + kDefaultMemberPicture : root + path);
    }
    return urls;
}

plat::ImagePtr businessCardUtils::getGroupUIImageWithUuid(const std::string& groupUuid,
                                                          const std::vector<std::string>& members, ImageAnswer done) {
    if (groupUuid.empty()) {
        LUM_LOG_ERROR("a group picture was asked for without a group");
        if (done) plat::dispatchMain([done] { done(nullptr); });
        return nullptr;
    }
    const fs::path file = groupPictureFile(groupUuid);
    std::error_code failed;
    if (fs::exists(file, failed)) {
        if (plat::ImagePtr cached = plat::Image::fromFile(file)) return cached;
        LUM_LOG_WARN("the cached group picture %s is no picture: composed again", file.filename().string().c_str());
    }
    auto& waiting = groupPicturesInFlight_[groupUuid];
    waiting.push_back(std::move(done));
    if (waiting.size() == 1) composeGroupPicture(groupUuid, groupPictureURLs(members), file);
    return nullptr;
}

void businessCardUtils::answerGroupPicture(const std::string& groupUuid, const plat::ImagePtr& picture) {
    auto found = groupPicturesInFlight_.find(groupUuid);
    if (found == groupPicturesInFlight_.end()) return;
    std::vector<ImageAnswer> waiting = std::move(found->second);
    groupPicturesInFlight_.erase(found);
    for (const ImageAnswer& answer : waiting)
        if (answer) answer(picture);
}

void businessCardUtils::composeGroupPicture(const std::string& groupUuid, const std::vector<std::string>& urls,
                                            const fs::path& file) {
    std::weak_ptr<int> alive = alive_;
    auto pictures = std::make_shared<MemberPictures>();
    pictures->bodies.resize(urls.size());
    pictures->outstanding = urls.size();
    // Every member has answered: compose off the main thread, answer on it.
    auto composeWhenComplete = [this, alive, groupUuid, file, pictures] {
        if (pictures->outstanding > 0) return;
        plat::DispatchQueue::global()->async([this, alive, groupUuid, file, bodies = std::move(pictures->bodies)] {
            plat::ImagePtr icon = composeAndCache(bodies, file);
            plat::dispatchMain([this, alive, groupUuid, icon] {
                if (!alive.expired()) answerGroupPicture(groupUuid, icon);
            });
        });
    };
    if (urls.size() < 2 || !parts_.http) {
        pictures->outstanding = 0;
        pictures->bodies.clear();
        plat::dispatchMain(composeWhenComplete);
        return;
    }
    for (size_t slot = 0; slot < urls.size(); ++slot) {
        HttpRequest request;
        request.url = urls[slot];
        request.timeoutSeconds = 20;
        parts_.http->start(std::move(request), [pictures, slot, composeWhenComplete](const HttpResponse& response,
                                                                                    const std::optional<RestError>& error) {
            if (error)
                LUM_LOG_ERROR("a group member's picture could not be fetched: %s", error->message.c_str());
            else if (response.status < 200 || response.status >= 300)
                LUM_LOG_ERROR("a group member's picture was answered with HTTP %ld", response.status);
            else
                pictures->bodies[slot] = response.body;
            --pictures->outstanding;
            composeWhenComplete();
        });
    }
}

}  // namespace lumoro
