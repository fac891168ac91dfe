/*
 * Draws resized copies of an image, either scaled as a whole or with fixed borders around a
 * stretched middle. Each function makes a new image at the source's scale and draws into it,
 * leaving the source's pixels alone. The stretching functions cut source and result into matching
 * parts and draw each part onto its counterpart.
 */
#include "foundation/images/ImageExtensions.h"

#include <array>

#include "platform/ui/GraphicsContext.h"

namespace lumoro {
namespace {

// The nine parts of a rectangle, top row first, then middle, then bottom.
std::array<plat::Rect, 9> nineParts(const plat::Rect& r, const plat::EdgeInsets& in) {
    // The y axis points up, so the top row starts at y + h - t. A 30 x 30 rectangle with insets of
    // 10 has its top left part at (0, 20) and its centre at (10, 10), each 10 x 10.
    const double x = r.minX(), y = r.minY(), w = r.width(), h = r.height();
    const double t = in.top, l = in.left, b = in.bottom, rt = in.right;
    return {plat::Rect(x, y + h - t, l, t),           plat::Rect(x + l, y + h - t, w - l - rt, t),
            plat::Rect(x + w - rt, y + h - t, rt, t), plat::Rect(x, y + b, l, h - t - b),
            plat::Rect(x + l, y + b, w - l - rt, h - t - b), plat::Rect(x + w - rt, y + b, rt, h - t - b),
            plat::Rect(x, y, l, b),                   plat::Rect(x + l, y, w - l - rt, b),
            plat::Rect(x + w - rt, y, rt, b)};
}

}  // namespace

plat::ImagePtr scaleImageToWidth(const plat::Image& image, double width) {
    plat::Size source = image.size();
    if (!image.isValid() || !(source.width > 0)) return nullptr;
    // A 200 x 100 source and a width of 50 give 50 x 25.
    plat::Size size{width, source.height * (width / source.width)};
    auto out = plat::Image::make(size, image.scale());
    if (!out->isValid()) return out;
    plat::GraphicsContext context(*out);
    // drawInRect is virtual and not const, because a subclass such as OVNineImage updates its
    // cache while drawing. Going through it lets such an image stretch in its own way.
    const_cast<plat::Image&>(image).drawInRect(context, plat::Rect({0, 0}, size));
    return out;
}

plat::ImagePtr stretchableImageWithSize(const plat::Image& image, plat::Size size, plat::EdgeInsets insets) {
    auto out = plat::Image::make(size, image.scale());
    // An invalid source gives an image of the requested size with nothing drawn in it, whereas
    // scaleImageToWidth answers none.
    if (!out->isValid() || !image.isValid()) return out;
    const auto from = nineParts(plat::Rect({0, 0}, image.size()), insets);
    const auto to = nineParts(plat::Rect({0, 0}, size), insets);
    plat::GraphicsContext context(*out);
    for (std::size_t i = 0; i < from.size(); ++i) {
        // A zero inset leaves its row or column without area, so there is nothing to draw.
        if (from[i].isEmpty() || to[i].isEmpty()) continue;
        image.drawBitmap(context, to[i], from[i], plat::CompositeOp::SourceOver, 1.0);
    }
    return out;
}

plat::ImagePtr stretchableImageWithCaps(const plat::Image& image, float left, float middle, float right) {
    const plat::Size source = image.size();
    const double l = left, m = middle, r = right, W = source.width, H = source.height;
    auto out = plat::Image::make({l + m + r, H}, image.scale());
    if (!out->isValid() || !image.isValid()) return out;
    plat::GraphicsContext context(*out);
    // Each pair is the source part, then its place in the result. With a 30-point source, caps of
    // 10 and a middle of 50, source x 10 to 20 fills 10 to 60, and the right cap moves from 20 to
    // 60. The height stays the source's.
    const plat::Rect pieces[3][2] = {{plat::Rect(0, 0, l, H), plat::Rect(0, 0, l, H)},
                                     {plat::Rect(l, 0, W - r - l, H), plat::Rect(l, 0, m, H)},
                                     {plat::Rect(W - r, 0, r, H), plat::Rect(l + m, 0, r, H)}};
    for (const auto& piece : pieces) {
        if (piece[1].width() > 0 && !piece[0].isEmpty())
            image.drawBitmap(context, piece[1], piece[0], plat::CompositeOp::Copy, 1.0);
    }
    return out;
}

}  // namespace lumoro
