#pragma once
// The photo cell's picture: the cached image view with a switch that shows
// every picture blurred (radius half the view's width). Switching it shows
// the same picture again, blurred or sharp. Main thread.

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

protected:
    void showImage(plat::ImagePtr image) override;

private:
    bool isAlwaysBlur_ = false;
    plat::ImagePtr originImage_;
};

}  // namespace lumoro
