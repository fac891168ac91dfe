/*
 * Draws a small thumbnail into the top left corner of a picture, about a fifth of its size, on a
 * black ground that shows as a thin margin.
 */
#include "videoengine/LocalInset.h"

#include <algorithm>

namespace lumoro::videoengine {
namespace {

constexpr int kMargin = 2;

}  // namespace

TileSize localInsetSize(int width, int height)
{
    // Width 704 has a fixed inset; other sizes are divided by five and rounded down to even, so
    // 640x360 gives 128x72. Negative sides give 0, which drawLocalInset refuses.
    if (width == 704) return {128, 96};
    if (height == 1088) height = 1080;
    return {uint32_t(std::max(width, 0) / 5) & ~1u, uint32_t(std::max(height, 0) / 5) & ~1u};
}

bool drawLocalInset(const I420Picture& picture, const I420Picture& thumbnail)
{
    if (!picture.usable() || !thumbnail.usable()) return false;
    const TileSize inset = localInsetSize(picture.width, picture.height);
    const int iw = int(inset.width), ih = int(inset.height);
    if (iw <= 2 * kMargin + 2 || ih <= kMargin + 2) return false;
    picture.fillBlack({0, 0, iw, ih});
    // The thumbnail's own pixels where it has the inset's size, cut by the margin; scaled otherwise.
    const bool sameSize = thumbnail.width == iw && thumbnail.height == ih;
    // At equal size nothing is scaled: for a 128x72 inset the thumbnail's top left 124x70 pixels
    // go to (2, 2), leaving black at the left, top and right but none at the bottom.
    const TileRect part = sameSize ? TileRect{0, 0, iw - 2 * kMargin, ih - kMargin}
                                   : TileRect{0, 0, thumbnail.width, thumbnail.height};
    const TileRect into = sameSize ? TileRect{kMargin, kMargin, iw - 2 * kMargin, ih - kMargin} : TileRect{0, 0, iw, ih};
    const TileMargin margin = sameSize ? TileMargin{} : TileMargin{kMargin, kMargin, kMargin, 0};
    return placePicture(thumbnail, part, picture, into, margin);
}

}  // namespace lumoro::videoengine
