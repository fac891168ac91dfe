#pragma once
// check_and_adjust_screen_size: a received picture whose sender put a
// smaller picture into a larger frame shows a black band on its right. The
// band is found on luma row 30, the content width and height snapped to the
// standard sizes, and the content zoomed back to the target size at the
// top-left of the frame; a picture wider than the target without a band is
// scaled down to it. From the 202nd call after a layout change (the
// stream's `screen_adjust_count`) nothing is looked at any more.

#include <atomic>
#include <cstdint>
#include <vector>

#include "videoengine/I420Picture.h"

namespace lumoro::videoengine {

// What was done to the picture.
enum class ScreenAdjust { None, Cropped, ScaledDown };

// `picture` is changed in place (its width is its stride); (fw, fh) is the stream's composed size 2W x 2H,
// whose shape the content height follows. `scratch` is grown as needed.
ScreenAdjust check_and_adjust_screen_size(std::atomic<uint32_t>& adjustCount, const I420Picture& picture, int targetWidth,
                                          int targetHeight, int fw, int fh, std::vector<uint8_t>& scratch);
// The standard width or height a measured content size is snapped to.
int snapContentWidth(int width);
int snapContentHeight(int height);

}  // namespace lumoro::videoengine
