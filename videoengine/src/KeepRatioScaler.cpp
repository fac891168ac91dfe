/*
 * Scales an I420 picture until it covers a box, keeping its proportions, and cuts the overhang
 * about equally from both sides. keepRatioPlan works out the scaled size and the cut;
 * I420ScaleKeepRatio checks the sizes, then either scales straight into the destination frame or
 * goes through scratch and copies the middle out. Sizes outside the limits and boxes that leave
 * the frame return -1 before a byte is written.
 */
#include "videoengine/KeepRatioScaler.h"

#include <cstring>

#include "videoengine/PictureScaler.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

bool allowed(int width, int height) { return width >= 4 && width <= 1920 && height >= 4 && height <= 1088; }

}  // namespace

KeepRatioPlan keepRatioPlan(int srcWidth, int srcHeight, int boxWidth, int boxHeight)
{
    KeepRatioPlan plan;
    // A box relatively wider than the source is filled by width, so rows are cut; otherwise
    // columns are. 640x480 into 320x180 compares 153600 with 115200 and gives 320x240 with cutTop
    // 30. Either way the scaled side is at least the box side, so the cuts are never negative.
    // Both source sides must be nonzero here.
    if (int64_t(boxWidth) * srcHeight > int64_t(srcWidth) * boxHeight) {
        plan.width = boxWidth;
        plan.height = int(int64_t(srcHeight) * boxWidth / srcWidth);
        plan.cutTop = (plan.height - boxHeight) / 2;
    } else {
        plan.height = boxHeight;
        plan.width = int(int64_t(srcWidth) * boxHeight / srcHeight);
        if (plan.width % 2) ++plan.width;
        plan.cutLeft = (plan.width - boxWidth) / 2;
    }
    return plan;
}

int I420ScaleKeepRatio(const uint8_t* srcY, const uint8_t* srcU, const uint8_t* srcV, int srcWidth, int srcHeight,
                       uint8_t* scratch, uint8_t* dstFrame, int boxWidth, int boxHeight, int dstFullWidth,
                       int dstFullHeight, int x, int y)
{
    if (!allowed(srcWidth, srcHeight)) {
        vtrace(3, "I420ScaleKeepRatio, width: %d, height: %d too small", srcWidth, srcHeight);
        return -1;
    }
    if (!allowed(boxWidth, boxHeight)) {
        vtrace(3, "I420ScaleKeepRatio, dst width: %d, dst height: %d too small", boxWidth, boxHeight);
        return -1;
    }
    if (!allowed(dstFullWidth, dstFullHeight) || x < 0 || y < 0 || x + boxWidth > dstFullWidth ||
        y + boxHeight > dstFullHeight) {
        vtrace(3, "I420ScaleKeepRatio, dst dst_full_width: %d, dst dst_full_height: %d too small", dstFullWidth,
               dstFullHeight);
        return -1;
    }
    const KeepRatioPlan plan = keepRatioPlan(srcWidth, srcHeight, boxWidth, boxHeight);
    uint8_t* dy = dstFrame;
    uint8_t* du = dy + size_t(dstFullWidth) * dstFullHeight;
    uint8_t* dv = du + size_t(dstFullWidth / 2) * (dstFullHeight / 2);
    // Odd places or sizes must not come here: scaleI420 rounds chroma sizes up, while the frame's
    // chroma planes are laid out with halves rounded down. scratch stays untouched on this path.
    if (plan.width == boxWidth && plan.height == boxHeight && x % 2 == 0 && y % 2 == 0 && boxWidth % 2 == 0 &&
        boxHeight % 2 == 0) {
        // Nothing is cut: scaled straight into the box.
        const size_t chroma = size_t(y / 2) * size_t(dstFullWidth / 2) + size_t(x / 2);
        scaleI420(srcY, srcWidth, srcU, (srcWidth + 1) / 2, srcV, (srcWidth + 1) / 2, srcWidth, srcHeight,
                  dy + size_t(y) * size_t(dstFullWidth) + size_t(x), dstFullWidth, du + chroma,
                  dstFullWidth / 2, dv + chroma, dstFullWidth / 2, boxWidth, boxHeight);
        return 0;
    }
    // scratch must hold the whole scaled picture, not just the box: 1280x720 into 320x240 needs
    // 426x240 luma plus two 213x120 chroma planes, 153360 bytes.
    const int cw = (plan.width + 1) / 2, ch = (plan.height + 1) / 2;
    uint8_t* sy = scratch;
    uint8_t* su = sy + size_t(plan.width) * plan.height;
    uint8_t* sv = su + size_t(cw) * ch;
    scaleI420(srcY, srcWidth, srcU, (srcWidth + 1) / 2, srcV, (srcWidth + 1) / 2, srcWidth, srcHeight, sy,
              plan.width, su, cw, sv, cw, plan.width, plan.height);
    for (int row = 0; row < boxHeight; ++row) {
        std::memcpy(dy + size_t(y + row) * dstFullWidth + x, sy + size_t(plan.cutTop + row) * plan.width + plan.cutLeft,
                    size_t(boxWidth));
    }
    for (int row = 0; row < boxHeight / 2; ++row) {
        const size_t from = size_t(plan.cutTop / 2 + row) * cw + plan.cutLeft / 2;
        const size_t to = size_t(y / 2 + row) * (dstFullWidth / 2) + x / 2;
        std::memcpy(du + to, su + from, size_t(boxWidth / 2));
        std::memcpy(dv + to, sv + from, size_t(boxWidth / 2));
    }
    return 0;
}

}  // namespace lumoro::videoengine
