#pragma once
// The photo cell's picture: the cached image view with a switch that shows
// every picture blurred (radius half the view's width). Switching it shows
// the same picture again, blurred or sharp. Pictures made ahead (see
// PhotoPictures) are shown as they are when made for the view's look, so
// that the main thread neither rounds nor blurs them. Main thread.

#include "media/images/PhotoPictures.h"
#include "media/images/SVImageView.h"

namespace lumoro {

class BluredPhotoImageView : public SVImageView {
public:
    using SVImageView::SVImageView;
    static std::shared_ptr<BluredPhotoImageView> make(plat::Rect frame = {}) {
        return std::make_shared<BluredPhotoImageView>(frame);
    }

    bool isAlwaysBlur() const { return isAlwaysBlur_; }
    void setIsAlwaysBlur(bool blur);
    const plat::ImagePtr& originImage() const { return originImage_; }
    // The picture blurred at the view's size in pixels; none for none.
    plat::ImagePtr blur(const plat::ImagePtr& image) const;
    // The same for a view of `frameSize` on a screen of that density. Any thread.
    static plat::ImagePtr blurredCopy(const plat::ImagePtr& image, plat::Size frameSize, double scale);
    // The view's look now: its size, round size and the screen's density.
    PhotoPictures::Look look() const;
    // Shows the photo as setPhoto does, taking the copies made ahead when they suit the view's look.
    void setPhotoPictures(const PhotoPictures& pictures);

protected:
    void showImage(plat::ImagePtr image) override;

private:
    bool isAlwaysBlur_ = false;
    plat::ImagePtr originImage_;
    // The blurred copy made ahead, and the rounded picture it was made of.
    plat::ImagePtr readyBlurred_, readyBlurredOf_;
};

}  // namespace lumoro
