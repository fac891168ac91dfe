#pragma once
// Coloured rectangle outlines drawn over the shown picture (face or region
// markers): the five-colour table, the outline routine for I420 frames, and
// the process-wide table of up to 30 boxes the display draws on each frame.

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace lumoro::videoengine {

inline constexpr int kColorBoxSlots = 30;

struct YuvColour {
    uint8_t y = 0, u = 128, v = 128;
};
// 0 yellow, 1 dark red, 2 green, 3 blue, 4 white; any other index black.
YuvColour get_font_yuv_color(int index);

// The outline of (x, y, w, h) of thickness t into an I420 frame of W x H;
// odd coordinates and lengths are made even; nothing outside the frame is written.
void draw_color_box_YUV420P(int frameWidth, int frameHeight, uint8_t* frame, int x, int y, int w, int h, int colour,
                            int thickness);

struct ColorBox {
    int x = 10, y = 10, width = 40, height = 40, colour = 3, thickness = 2;
};

// The record a caller hands in: x, y, width, height, colour.
struct ColorBoxRecord {
    int x = 0, y = 0, width = 0, height = 0, colour = 0;
};

class ColorBoxes {
public:
    static ColorBoxes& shared();
    // pjmedia_vid_set_draw_color_box: at most 30 are kept; a count of 0 or less removes every box.
    void set(const ColorBoxRecord* records, int count);
    // The boxes to draw now (thickness at least 2).
    std::vector<ColorBox> toDraw() const;
    // The first stream of the process: every entry back to its start value, none drawn.
    void resetOnce();
    void reset();

private:
    mutable std::mutex lock_;
    std::array<ColorBox, kColorBoxSlots> boxes_{};
    int count_ = -1;
};

int pjmedia_vid_set_draw_color_box(const ColorBoxRecord* records, int count);

}  // namespace lumoro::videoengine
