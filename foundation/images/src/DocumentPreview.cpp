/*
 * Makes a small preview of a file on disk, trying it first as a picture and then as a video whose
 * first frame is used.
 */
#include "foundation/images/DocumentPreview.h"

#include <algorithm>
#include <cmath>

#include "foundation/images/ImageUtils.h"

namespace lumoro {

double previewMaximumSide(double screenScale) { return 2 * (screenScale == 2.0 ? 200 : 100); }

plat::ImagePtr previewImageForDocument(const std::filesystem::path& path, double screenScale) {
    std::error_code error;
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) return nullptr;
    plat::ImagePtr picture = plat::Image::fromFile(path);
    if (!picture || !picture->isValid()) picture = firstVideoFrame(path);
    if (!picture || !picture->isValid()) return nullptr;
    const double maximum = previewMaximumSide(screenScale);
    const double width = picture->pixelWidth(), height = picture->pixelHeight();
    // The cap of 1 keeps small pictures at their own size. With a maximum of 400, 1600 x 800
    // pixels give k = 0.25 and a 400 x 200 preview.
    const double k = std::min(1.0, maximum / std::max(width, height));
    // A very long strip could round down to a side of 0, so each side is at least 1.
    plat::Size size{std::max(1.0, std::floor(width * k)), std::max(1.0, std::floor(height * k))};
    return ImageUtils::imageResize(picture, size);
}

}  // namespace lumoro
