#pragma once
// The local display of the conference picture: a picture fitted into the
// 1920 x 1080 canvas keeping its aspect ratio (black bars), the colour boxes
// drawn over it, and the canvas put to the window. Runs on the primary's
// capture clock thread; nothing is put while the display is paused or when
// no window is attached.

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "videoengine/I420Picture.h"

namespace lumoro::videoengine {

inline constexpr int kCanvasWidth = 1920;
inline constexpr int kCanvasHeight = 1080;

// Where a picture of w x h lands on the canvas.
TileRect fittedRect(int width, int height);

class DisplayRenderer {
public:
    using Sink = std::function<void(const I420Picture& canvas)>;

    DisplayRenderer();
    void setSink(Sink sink);
    bool hasSink() const;
    // in_place_render: false when nothing was put (paused, no window, a picture too small).
    bool render(const I420Picture& picture);
    // The last rendered picture's size (a height of 1088 kept as 1080).
    std::pair<int, int> lastSize() const { return {lastWidth_, lastHeight_}; }

private:
    std::vector<uint8_t> canvas_;
    std::vector<uint8_t> scratch_;
    mutable std::mutex sinkLock_;
    Sink sink_;
    int lastWidth_ = 0, lastHeight_ = 0;
};

// pjmedia_vid_set_pause_display_video.
void pjmedia_vid_set_pause_display_video(int pause);

}  // namespace lumoro::videoengine
