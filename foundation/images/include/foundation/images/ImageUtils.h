#pragma once
// Stateless image operations shared by the chat, media, call and user
// screens: rounded, blurred, cropped, resized and re-encoded copies, the
// identicon of a secret chat's key and the size rules pictures are fitted by.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace lumoro {

class ImageUtils {
public:
    // A copy of the source's size clipped to a rounded rectangle from (1, 1)
    // to the far edges (a 1-point margin on the left and bottom only), with
    // radii.width across and radii.height up; none when the source is none.
    static plat::ImagePtr roundCorners(const plat::ImagePtr& image, plat::Size radii);
    // The source drawn into `frameSize` pixels (one per point) and tent
    // blurred; none when the source has no pixels.
    static plat::ImagePtr blurImage(const plat::ImagePtr& image, int32_t blurRadius, plat::Size frameSize);
    // A new image of `newSize` with the whole source drawn into it; none (and
    // a log line) when the source is not a valid image. The source itself is
    // left as it was.
    static plat::ImagePtr imageResize(const plat::ImagePtr& image, plat::Size newSize);
};

// The pixels of `image` tent blurred with the kernel of `radius` (see
// tentKernelSide), in a new image of the same pixel size and scale.
plat::ImagePtr createBlurredImage(const plat::Image& image, uint64_t radius);

// The four identicon colours, index 0 to 3: 0xFFFFFF, 0xD5E6F3, 0x2D5775,
// 0x2F99C9. Made once per process.
const plat::Color& identiconColor(int index);

// An 8 x 8 grid of cells of floor(width / 8) points painted from the first
// 16 key bytes, two bits per cell, top row first, left to right.
plat::ImagePtr SVIdenticonImage(const std::string& keyData, plat::Size size);

// `count` bits (at most 32) of the little-endian word at byte position / 8,
// shifted right by position % 8. Bytes beyond `length` read as zero.
int32_t get_bits(const uint8_t* buffer, std::size_t length, uint32_t position, uint32_t count);

// The largest centred square of the source drawn into `size`; none for none.
plat::ImagePtr cropCenterWithSize(const plat::ImagePtr& image, plat::Size size);

// The decoded `data` re-encoded as JPEG at `factor` (0..1); none when the
// data cannot be decoded.
std::optional<std::string> compressImage(const std::string& data, float factor);
// The picture's pixels encoded as JPEG at `factor`; none for an image without pixels.
std::optional<std::string> compressImage(const plat::Image& image, float factor);

plat::ImagePtr imageFromFile(const std::filesystem::path& path);

// Copy of the source bounded to `maximum` on both sides (width first, then
// height); the copy itself when both sides are already below it.
plat::ImagePtr strongResize(const plat::ImagePtr& image, int32_t maximum);

// The size rules pictures are fitted by. Factors are taken in single
// precision and every scaled side is raised to a whole number, so a side may
// end a point above its bound; callers and stored layouts rely on that.
plat::Size strongsize(plat::Size size, float maximum);
plat::Size resizeToMaxCorner(plat::Size size, float maximum);
plat::Size strongsizeWithMinMax(plat::Size size, float minimum, float maximum);

}  // namespace lumoro
