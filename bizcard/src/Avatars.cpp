// The avatar list "avatars.json" and the avatar pictures in the avatar
// folder, refreshed from the file store.


#include "bizcard/businessCardUtils.h"
#include "media/filestore/qorbUtils.h"
#include "platform/ui/Image.h"

namespace lumoro {
namespace {
constexpr const char* kAvatarList = "avatars.json";
constexpr int kAvatarListCategory = 5, kAvatarCategory = 6;
}  // namespace

std::optional<plat::Value> businessCardUtils::getAvatarsFromFile() const {
    return readDictionaryFromJsonFile(kAvatarList, kAvatars);
}

std::optional<plat::Value> businessCardUtils::getAvatarsFromFileAndFromS3(
    std::function<void(const std::optional<plat::Value>&)> done) {
    std::weak_ptr<int> alive = alive_;
    getBaseS3().downloadFile(kAvatarList, "text/json", kAvatars, kAvatarListCategory, "",
                             [this, alive, done](const plat::Value&, const std::optional<FileStoreError>& error) {
                                 if (alive.expired() || error || !done) return;
                                 done(getAvatarsFromFile());
                             });
    return getAvatarsFromFile();
}

plat::ImagePtr businessCardUtils::getAvatarImageFromFileOrDownload(const std::string& name, ImageAnswer done) {
    const std::optional<std::filesystem::path> file = fileInKind(name, kAvatars);
    if (!file) return nullptr;
    if (plat::ImagePtr image = plat::Image::fromFile(*file)) return image;
    std::weak_ptr<int> alive = alive_;
    getBaseS3().downloadFile(name, "image/jpeg", kAvatars, kAvatarCategory, "",
                             [alive, file = *file, done](const plat::Value&, const std::optional<FileStoreError>& error) {
                                 if (alive.expired() || error || !done) return;
                                 done(plat::Image::fromFile(file));
                             });
    return nullptr;
}

}  // namespace lumoro
