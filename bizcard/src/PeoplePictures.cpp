// Pictures of people and cards from the kind folders, fetched from the file
// store when they are not there yet.

#include <fstream>
#include <iterator>

#include "bizcard/businessCardUtils.h"
#include "foundation/images/BundleImage.h"
#include "media/filestore/qorbUtils.h"
#include "platform/core/Log.h"
#include "store/sqlBase.h"

namespace lumoro {

plat::ImagePtr businessCardUtils::getNSImageFromFile(const std::string& name, int kind) const {
    const std::optional<std::filesystem::path> file = fileInKind(name, kind);
    if (!file) return nullptr;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return nullptr;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!dataIsValidJPEG(bytes)) {
        LUM_LOG_WARN("Image corrupted: %s", name.c_str());
        return nullptr;
    }
    return plat::Image::fromData(bytes);
}

plat::ImagePtr businessCardUtils::getNSImageFromFileOrDownload(const std::string& name, const std::string& key, int kind,
                                                               ImageAnswer done, int category) {
    const std::optional<std::filesystem::path> file = fileInKind(name, kind);
    if (!file) {
        LUM_LOG_ERROR("a picture name of %zu characters is no file name", name.size());
        return nullptr;
    }
    std::error_code error;
    if (std::filesystem::exists(*file, error)) return getNSImageFromFile(name, kind);
    std::weak_ptr<int> alive = alive_;
    auto arrived = [this, alive, name, kind, done](const plat::Value&, const std::optional<FileStoreError>& failed) {
                                 if (alive.expired() || failed || !done) return;
                                 if (plat::ImagePtr picture = getNSImageFromFile(name, kind)) done(picture);
                             };
    if (category > 0) getBaseS3().downloadFile(name, "image/jpeg", kind, category, key, std::move(arrived));
    else getBaseS3().downloadFile(name, "image/jpeg", kind, key, std::move(arrived));
    return nullptr;
}

plat::ImagePtr businessCardUtils::getNSImageOfHeadImageFromUserIdOrDownload(const std::string& userId, ImageAnswer done) {
    sqlBase* local = store();
    const std::optional<lumBizcardRecord> card = local ? local->getBizcardByLumUserId(userId) : std::nullopt;
    if (card && card->headImage && !card->headImage->empty())
        return getNSImageFromFileOrDownload(*card->headImage, userId, kCardFiles, std::move(done), kHeadImageCategory);
    return getNSImageFromFileOrDownload(userId + "_head.jpg", userId, kAvatars, std::move(done), kHeadImageCategory);
}

plat::ImagePtr businessCardUtils::getDefaultBanner(ImageAnswer done) {
    sqlBase* local = store();
    const std::optional<lumUserInfo> account = local ? local->mUserInfo() : std::nullopt;
    const std::string banner = account ? account->defaultBanner : std::string();
    if (banner.empty()) return nullptr;
    if (plat::ImagePtr named = imageNamed(banner)) return named;
    return getNSImageFromFileOrDownload(banner, "", kTemplates, std::move(done), kTemplateCategory);
}

}  // namespace lumoro
