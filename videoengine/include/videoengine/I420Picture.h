#pragma once
// A view of an I420 picture (luma rows of `width`, then the two chroma
// planes of width/2 x height/2) and the few pixel operations the layouts
// need: black, and a picture put into a rectangle of another with a black
// margin, scaled with libyuv's box filter when the sizes differ. Nothing is
// written outside the destination.

#include <cstddef>
#include <cstdint>
#include <span>

#include "videoengine/TileGeometry.h"

namespace lumoro::videoengine {

struct I420Picture {
    uint8_t* data = nullptr;
    int width = 0;
    int height = 0;

    static size_t bytes(int w, int h) { return size_t(w) * size_t(h) * 3 / 2; }
    uint8_t* y() const { return data; }
    uint8_t* u() const { return data + size_t(width) * size_t(height); }
    uint8_t* v() const { return u() + size_t(width / 2) * size_t(height / 2); }
    bool usable() const { return data && width >= 4 && height >= 4; }
    void fillBlack() const;
    // One rectangle black, clipped to the picture.
    void fillBlack(TileRect rect) const;
    // Everything black but `kept`: rectangles at even places, as `placedRect` gives them.
    void fillBlackOutside(std::span<const TileRect> kept) const;
    uint8_t lumaAt(int x, int y) const { return data[size_t(y) * size_t(width) + size_t(x)]; }
};

// The black margins of a tile: the grid leaves 2 pixels on the right and at
// the bottom, the small tiles 2 on every side.
struct TileMargin {
    int left = 0, top = 0, right = 0, bottom = 0;
};
inline constexpr TileMargin kGridSeam{0, 0, 2, 2};
inline constexpr TileMargin kSmallTileBorder{2, 2, 2, 2};

// Where `placePicture` draws into `dst`: `rect` less the margin, clipped to even places inside `dst`.
TileRect placedRect(const I420Picture& dst, TileRect rect, TileMargin margin);
// The part (sx, sy, sw, sh) of `src` into `rect` of `dst` less the margin: copied where the
// sizes match, else scaled. The rectangle is clipped to `dst`; false when nothing was drawn.
bool placePicture(const I420Picture& src, TileRect part, const I420Picture& dst, TileRect rect, TileMargin margin);
// The whole picture, centred in `rect` when smaller, scaled into it when larger.
bool fitPicture(const I420Picture& src, const I420Picture& dst, TileRect rect);

}  // namespace lumoro::videoengine
