#include "videoengine/I420Picture.h"

#include <libyuv.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "videoengine/PictureScaler.h"

namespace lumoro::videoengine {
namespace {

// Even coordinates and sizes inside the picture, so the chroma planes line up.
TileRect clipped(TileRect r, int width, int height)
{
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    int x1 = std::min(r.x + r.width, width), y1 = std::min(r.y + r.height, height);
    x0 += x0 & 1, y0 += y0 & 1;
    x1 -= x1 & 1, y1 -= y1 & 1;
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void I420Picture::fillBlack() const
{
    if (!data) return;
    const size_t luma = size_t(width) * size_t(height);
    std::memset(data, 0, luma);
    std::memset(data + luma, 128, size_t(width / 2) * size_t(height / 2) * 2);
}

void I420Picture::fillBlack(TileRect rect) const
{
    const TileRect r = clipped(rect, width, height);
    if (r.empty()) return;
    libyuv::SetPlane(y() + size_t(r.y) * size_t(width) + size_t(r.x), width, r.width, r.height, 0);
    const int c = width / 2;
    libyuv::SetPlane(u() + size_t(r.y / 2) * size_t(c) + size_t(r.x / 2), c, r.width / 2, r.height / 2, 128);
    libyuv::SetPlane(v() + size_t(r.y / 2) * size_t(c) + size_t(r.x / 2), c, r.width / 2, r.height / 2, 128);
}

void I420Picture::fillBlackOutside(std::span<const TileRect> kept) const
{
    if (!data) return;
    if ((width | height) & 1) {
        fillBlack();  // no even rectangle reaches the last row or column
        return;
    }
    // Bands between the rectangles' top and bottom edges; in each, the runs between the rectangles crossing it.
    std::vector<TileRect> rects;
    std::vector<int> edges{0, height};
    for (const TileRect& r : kept) {
        const TileRect c = clipped(r, width, height);
        if (c.empty()) continue;
        rects.push_back(c);
        edges.push_back(c.y);
        edges.push_back(c.y + c.height);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::sort(rects.begin(), rects.end(), [](const TileRect& a, const TileRect& b) { return a.x < b.x; });
    for (size_t band = 0; band + 1 < edges.size(); ++band) {
        const int top = edges[band], bottom = edges[band + 1];
        int x = 0;
        for (const TileRect& r : rects) {
            if (r.y > top || r.y + r.height < bottom) continue;
            if (r.x > x) fillBlack({x, top, r.x - x, bottom - top});
            x = std::max(x, r.x + r.width);
        }
        if (x < width) fillBlack({x, top, width - x, bottom - top});
    }
}

TileRect placedRect(const I420Picture& dst, TileRect rect, TileMargin margin)
{
    return clipped({rect.x + margin.left, rect.y + margin.top, rect.width - margin.left - margin.right,
                    rect.height - margin.top - margin.bottom},
                   dst.width, dst.height);
}

bool placePicture(const I420Picture& src, TileRect part, const I420Picture& dst, TileRect rect, TileMargin margin)
{
    if (!src.usable() || !dst.usable()) return false;
    const TileRect from = clipped(part, src.width, src.height);
    const TileRect to = placedRect(dst, rect, margin);
    if (from.empty() || to.empty() || from.width < 2 || to.width < 2) return false;
    const int sc = src.width / 2, dc = dst.width / 2;
    const uint8_t* sy = src.y() + size_t(from.y) * size_t(src.width) + size_t(from.x);
    const uint8_t* su = src.u() + size_t(from.y / 2) * size_t(sc) + size_t(from.x / 2);
    const uint8_t* sv = src.v() + size_t(from.y / 2) * size_t(sc) + size_t(from.x / 2);
    uint8_t* dy = dst.y() + size_t(to.y) * size_t(dst.width) + size_t(to.x);
    uint8_t* du = dst.u() + size_t(to.y / 2) * size_t(dc) + size_t(to.x / 2);
    uint8_t* dv = dst.v() + size_t(to.y / 2) * size_t(dc) + size_t(to.x / 2);
    if (from.width >= to.width && from.height >= to.height && part.width == rect.width &&
        part.height == rect.height) {
        // Same size: the picture's own pixels, cut by the margin.
        libyuv::I420Copy(sy, src.width, su, sc, sv, sc, dy, dst.width, du, dc, dv, dc, to.width, to.height);
        return true;
    }
    scaleI420(sy, src.width, su, sc, sv, sc, from.width, from.height, dy, dst.width, du, dc, dv, dc, to.width,
              to.height);
    return true;
}

bool fitPicture(const I420Picture& src, const I420Picture& dst, TileRect rect)
{
    if (!src.usable()) return false;
    if (src.width <= rect.width && src.height <= rect.height) {
        const TileRect centred{rect.x + (rect.width - src.width) / 2, rect.y + (rect.height - src.height) / 2,
                               src.width, src.height};
        return placePicture(src, {0, 0, src.width, src.height}, dst, centred, {});
    }
    return placePicture(src, {0, 0, src.width, src.height}, dst, rect, {});
}

}  // namespace lumoro::videoengine
