#pragma once
// The aspect-keeping scaler of the send side: a picture scaled to cover a
// box while keeping its aspect ratio, the overflow cut equally on both
// sides, the box written into a destination frame at (x, y). All pictures
// are I420; libyuv's box filter does the scaling.

#include <cstddef>
#include <cstdint>

namespace lumoro::videoengine {

// The scratch the scaler needs for any allowed size.
inline constexpr size_t kKeepRatioScratchBytes = 3657600;

// Pictures and boxes are 4 to 1920 wide and 4 to 1088 high; anything else
// only logs. `scratch` holds the scaled picture (kKeepRatioScratchBytes are
// enough for any allowed size). Answers 0, or -1 when refused.
int I420ScaleKeepRatio(const uint8_t* srcY, const uint8_t* srcU, const uint8_t* srcV, int srcWidth, int srcHeight,
                       uint8_t* scratch, uint8_t* dstFrame, int boxWidth, int boxHeight, int dstFullWidth,
                       int dstFullHeight, int x, int y);

// The size the picture is scaled to for a box, and the rows and columns cut (for the tests and the layouts).
struct KeepRatioPlan {
    int width = 0;
    int height = 0;
    int cutTop = 0;
    int cutLeft = 0;
};
KeepRatioPlan keepRatioPlan(int srcWidth, int srcHeight, int boxWidth, int boxHeight);

}  // namespace lumoro::videoengine
