#include "media/images/BluredPhotoImageView.h"

#include <cmath>

#include "foundation/images/ImageUtils.h"
#include "platform/ui/Application.h"

namespace lumoro {

namespace {
constexpr const char* kContentsKey = "contents";
}

void BluredPhotoImageView::showImage(plat::ImagePtr image) {
    removeAnimationForKey(kContentsKey);
    if (!image) {
        originImage_ = nullptr;
        return setImage(nullptr);
    }
    originImage_ = image;
    setImage(isAlwaysBlur_ ? blur(image) : std::move(image));
}

plat::ImagePtr BluredPhotoImageView::blur(const plat::ImagePtr& image) const {
    if (!image) return nullptr;
    const double scale = plat::mainScreenBackingScale();
    const plat::Size size = frame().size;
    const auto radius = static_cast<int32_t>(std::trunc(size.width / 2));
    return ImageUtils::blurImage(image, radius, {size.width * scale, size.height * scale});
}

void BluredPhotoImageView::setIsAlwaysBlur(bool blur) {
    if (blur == isAlwaysBlur_) return;
    isAlwaysBlur_ = blur;
    showImage(originImage_);
}

}  // namespace lumoro
