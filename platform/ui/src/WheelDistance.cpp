/*
 * Scrolls by the reported pixels, or by the scaled angle when both are zero.
 */
#include "platform/ui/WheelDistance.h"

#include <algorithm>

namespace plat {

Point wheelDistance(Point pixels, Point angle, int linesPerNotch) {
    if (pixels.x != 0 || pixels.y != 0) return pixels;
    // Zero or negative counts as one line.
    const double perNotch = std::max(1, linesPerNotch) * kWheelLine;
    return {angle.x / kWheelNotch * perNotch, angle.y / kWheelNotch * perNotch};
}

}  // namespace plat
