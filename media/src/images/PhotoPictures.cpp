/*
 * Builds a photo's rounded copy and, on request, a blurred copy made from the rounded one.
 */
#include "media/images/PhotoPictures.h"

#include "media/images/BluredPhotoImageView.h"

namespace lumoro {

PhotoPictures PhotoPictures::make(plat::ImagePtr photo, const Look& look, bool blurredToo) {
    PhotoPictures pictures;
    pictures.look = look;
    if (photo) {
        pictures.rounded = SVImageView::roundedCopy(photo, photo->size(), look.roundSize, 0, look.scale);
        if (blurredToo) pictures.blurred = BluredPhotoImageView::blurredCopy(pictures.rounded, look.frameSize, look.scale);
    }
    // Moved last, since the rounding above still reads the photo.
    pictures.photo = std::move(photo);
    return pictures;
}

}  // namespace lumoro
