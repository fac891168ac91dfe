#pragma once
// Width and height of an I420 picture from its byte size, as the engine and
// the camera code know them: a fixed table (with a few sizes of other
// pixel formats mapped to the picture they stand for), ranges of 640, 320
// and 1280 pixel widths, then the extra sizes registered at run time.

#include <cstdint>

namespace lumoro::videoengine {

struct SpecialSize {
    uint32_t size = 0;
    int width = 0;
    int height = 0;
};

void get_video_width_height_from_yuvsize(uint32_t size, int* width, int* height);
// Adds an entry to the run-time table (`vid_special_sizes`, at most 16).
bool add_vid_special_size(const SpecialSize& entry);
void clear_vid_special_sizes();

}  // namespace lumoro::videoengine
