/*
 * Keeps a shared list of coloured frames and paints one such frame into a raw YUV420P picture.
 * Callers hand records to set(), which stores them under lock_; toDraw() gives out a copy, so
 * drawing works without holding the lock. A count of -1 stands for a list not yet set or cleared,
 * and resetOnce() acts only in that state.
 */
#include "videoengine/ColorBoxes.h"

#include <algorithm>

#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

struct Planes {
    int width, height;
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
    void luma(int col, int row, uint8_t value) const
    {
        if (col >= 0 && col < width && row >= 0 && row < height) y[size_t(row) * size_t(width) + size_t(col)] = value;
    }
    // Takes chroma coordinates, half the luma ones. The halves round down, so a picture 641 wide
    // has 320 chroma columns and its last luma column has no sample of its own.
    void chroma(int col, int row, const YuvColour& c) const
    {
        const int cw = width / 2, ch = height / 2;
        if (col < 0 || col >= cw || row < 0 || row >= ch) return;
        const size_t at = size_t(row) * size_t(cw) + size_t(col);
        u[at] = c.u;
        v[at] = c.v;
    }
};

// Rounds odd values up, so 5 becomes 6 and -3 becomes -2. Even corners and sizes keep the luma
// edges aligned with the 2x2 chroma blocks.
int even(int n) { return n % 2 ? n + 1 : n; }

}  // namespace

YuvColour get_font_yuv_color(int index)
{
    switch (index) {
    case 0: return {226, 0, 149};
    case 1: return {0, 85, 255};
    case 2: return {150, 44, 21};
    case 3: return {29, 255, 107};
    case 4: return {255, 128, 128};
    default: return {0, 128, 128};
    }
}

// The lower and right edges start at y + h and x + w, outside the box proper. With y 4, h 10 and t
// 2 the horizontal bars cover rows 4, 5 and 14, 15. Planes drops whatever falls outside the
// picture.
void draw_color_box_YUV420P(int W, int H, uint8_t* frame, int x, int y, int w, int h, int colour, int t)
{
    if (!frame || t <= 0 || W < 2 || H < 2) return;
    x = even(x), y = even(y), w = even(w), h = even(h);
    const YuvColour c = get_font_yuv_color(colour);
    uint8_t* yp = frame;
    uint8_t* up = yp + size_t(W) * size_t(H);
    const Planes p{W, H, yp, up, up + size_t(W / 2) * size_t(H / 2)};
    const bool horizontal = x < W - 1 && w > 0;
    const bool vertical = y < H - 1 && h > 0;
    for (int k = 0; k < t; ++k) {
        if (horizontal) {
            for (const int row : {y + k, y + h + k}) {
                for (int col = x; col < x + w && col <= W - 2; ++col) {
                    p.luma(col, row, c.y);
                    // One chroma sample serves two rows and two columns, so it is written for
                    // every second one.
                    if (k % 2 == 0 && (col - x) % 2 == 0) p.chroma(col / 2, row / 2, c);
                }
            }
        }
        if (vertical) {
            for (const int col : {x + k, x + w + k}) {
                for (int row = y; row < y + h && row <= H - 2; ++row) {
                    p.luma(col, row, c.y);
                    if ((row - y) % 2 == 0) {
                        p.chroma((x + k) / 2, row / 2, c);
                        p.chroma((x + k) / 2 + w / 2, row / 2, c);
                    }
                }
            }
        }
    }
}

ColorBoxes& ColorBoxes::shared()
{
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static ColorBoxes* boxes = new ColorBoxes();
    return *boxes;
}

void ColorBoxes::set(const ColorBoxRecord* records, int count)
{
    vtrace(3, "pjmedia_vid_set_draw_color_box, count: %d", count);
    std::lock_guard guard(lock_);
    count_ = std::clamp(count, 0, kColorBoxSlots);
    if (!records) count_ = 0;
    for (int i = 0; i < count_; ++i) {
        ColorBox& b = boxes_[size_t(i)];
        const ColorBoxRecord& r = records[i];
        // Thickness is not taken from the record; the slot keeps its own, and toDraw() raises it
        // to at least 2.
        b.x = r.x, b.y = r.y, b.width = r.width, b.height = r.height, b.colour = r.colour;
        vtrace(3, "pjmedia_vid_set_draw_color_box, i: %d, x: %d, y: %d, w: %d, h: %d, thick_ness: %d", i, b.x, b.y,
               b.width, b.height, b.thickness);
    }
}

std::vector<ColorBox> ColorBoxes::toDraw() const
{
    std::lock_guard guard(lock_);
    std::vector<ColorBox> out(boxes_.begin(), boxes_.begin() + std::max(count_, 0));
    for (auto& b : out) b.thickness = std::max(b.thickness, 2);
    return out;
}

void ColorBoxes::resetOnce()
{
    std::lock_guard guard(lock_);
    // Any earlier set() or reset() leaves a count of 0 or more, so boxes given before this call
    // survive it.
    if (count_ != -1) return;
    boxes_.fill({});
    count_ = 0;
    vtrace(3, "pjmedia_vid_stream_create set color_boxes_count to 0");
}

void ColorBoxes::reset()
{
    std::lock_guard guard(lock_);
    boxes_.fill({});
    count_ = 0;
}

int pjmedia_vid_set_draw_color_box(const ColorBoxRecord* records, int count)
{
    ColorBoxes::shared().set(records, count);
    return 0;
}

}  // namespace lumoro::videoengine
