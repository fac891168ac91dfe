#include "DecodedPictures.h"

#include <sys/stat.h>

namespace lumoro {

std::optional<DecodedPictures::Stamp> DecodedPictures::stampOf(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    const int64_t modifiedNs = int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec;
    return Stamp{uint64_t{status.st_ino}, modifiedNs, int64_t{status.st_size}};
}

plat::ImagePtr DecodedPictures::picture(const std::filesystem::path& file) {
    const std::optional<Stamp> stamp = stampOf(file);
    if (!stamp) return nullptr;
    {
        std::lock_guard guard(mutex_);
        if (auto found = byFile_.find(file.string()); found != byFile_.end()) {
            if (found->second->stamp == *stamp) {
                kept_.splice(kept_.begin(), kept_, found->second);
                return std::make_shared<plat::Image>(*kept_.front().image);
            }
        }
    }
    plat::ImagePtr decoded = plat::Image::fromFile(file);
    if (!decoded) return nullptr;
    keep(file, *stamp, decoded);
    return std::make_shared<plat::Image>(*decoded);
}

void DecodedPictures::keep(const std::filesystem::path& file, const Stamp& stamp, const plat::ImagePtr& image) {
    const size_t pixelBytes = size_t(image->pixelWidth()) * size_t(image->pixelHeight()) * 4;
    if (pixelBytes > kMostBytes) return;
    std::lock_guard guard(mutex_);
    if (auto found = byFile_.find(file.string()); found != byFile_.end()) {
        keptBytes_ -= found->second->pixelBytes;
        kept_.erase(found->second);
        byFile_.erase(found);
    }
    kept_.push_front({file, stamp, image, pixelBytes});
    byFile_[file.string()] = kept_.begin();
    keptBytes_ += pixelBytes;
    while (keptBytes_ > kMostBytes) {
        keptBytes_ -= kept_.back().pixelBytes;
        byFile_.erase(kept_.back().file.string());
        kept_.pop_back();
    }
}

}  // namespace lumoro
