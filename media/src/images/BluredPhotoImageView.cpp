/*
 * Shows an avatar plain or blurred, keeping the unblurred original so that the mode can be
 * switched at any time. setPhotoPictures may supply a blur made beforehand; showImage uses it if
 * it belongs to the image being shown and otherwise blurs on the spot.
 */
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
    if (!isAlwaysBlur_) return setImage(std::move(image));
    // The match is by pointer, not by pixels. If the pair came without a blurred picture, blur()
    // still makes one.
    setImage(image == readyBlurredOf_ && readyBlurred_ ? readyBlurred_ : blur(image));
}

plat::ImagePtr BluredPhotoImageView::blur(const plat::ImagePtr& image) const {
    return blurredCopy(image, frame().size, plat::mainScreenBackingScale());
}

plat::ImagePtr BluredPhotoImageView::blurredCopy(const plat::ImagePtr& image, plat::Size frameSize, double scale) {
    if (!image) return nullptr;
    // Only the output size is scaled: a 45 by 45 frame at scale 2 gives radius 22 and a size of 90
    // by 90.
    const auto radius = static_cast<int32_t>(std::trunc(frameSize.width / 2));
    return ImageUtils::blurImage(image, radius, {frameSize.width * scale, frameSize.height * scale});
}

PhotoPictures::Look BluredPhotoImageView::look() const {
    return {frame().size, roundSize(), plat::mainScreenBackingScale()};
}

void BluredPhotoImageView::setPhotoPictures(const PhotoPictures& pictures) {
    const bool suits = pictures.photo && pictures.rounded && pictures.look == look();
    // Replaced before the photo is shown, and cleared when the look differs, so a blur made for
    // another size, rounding or scale is not reused.
    readyBlurredOf_ = suits ? pictures.rounded : nullptr;
    readyBlurred_ = suits ? pictures.blurred : nullptr;
    if (suits) showRoundedPhoto(pictures.photo, pictures.rounded);
    else setPhoto(pictures.photo);
}

void BluredPhotoImageView::setIsAlwaysBlur(bool blur) {
    if (blur == isAlwaysBlur_) return;
    isAlwaysBlur_ = blur;
    showImage(originImage_);
}

}  // namespace lumoro
