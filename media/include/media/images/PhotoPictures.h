#pragma once
// What a photo view shows of one photo, made ahead of the view on any
// thread: the photo, its copy with rounded corners at the photo's own size
// (as SVImageView rounds it) and, for a photo on its way, that copy blurred
// at the view's size (as BluredPhotoImageView blurs it). The look is read
// on the main thread: the view's size, its round size and the screen's
// density. A view whose look differs makes its own copies.

#include <cstdint>

#include "platform/ui/Image.h"

namespace lumoro {

class PhotoPictures {
public:
    struct Look {
        plat::Size frameSize;
        int32_t roundSize = 0;
        double scale = 1;
        bool operator==(const Look&) const = default;
    };

    // The copies of `photo` for `look`; the blurred one only when asked for.
    static PhotoPictures make(plat::ImagePtr photo, const Look& look, bool blurredToo);

    plat::ImagePtr photo;
    plat::ImagePtr rounded;
    plat::ImagePtr blurred;
    Look look;
};

}  // namespace lumoro
