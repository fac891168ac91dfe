/*
 * Converts colours between fractional channels, component lists and packed 32-bit values with
 * alpha in the top byte.
 */
#include "platform/ui/Color.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {
// Clamps first, so out-of-range values cannot spill into a neighbouring byte; 0.5 becomes 128.
int channel(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }
}  // namespace

std::vector<double> Color::components() const {
    // Greys shrink to two components, which fromComponents expands again.
    if (red == green && green == blue) return {red, alpha};
    return {red, green, blue, alpha};
}

Color Color::fromComponents(const std::vector<double>& c, bool* ok) {
    if (ok) *ok = true;
    if (c.size() == 2) return {c[0], c[0], c[0], c[1]};
    if (c.size() == 4) return {c[0], c[1], c[2], c[3]};
    // Other counts give the clear colour.
    if (ok) *ok = false;
    return clear();
}

uint32_t Color::argb32() const {
    return (uint32_t(channel(alpha)) << 24) | (uint32_t(channel(red)) << 16) | (uint32_t(channel(green)) << 8) |
           uint32_t(channel(blue));
}

Color Color::fromArgb32(uint32_t argb) {
    return {((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0,
            ((argb >> 24) & 0xff) / 255.0};
}

}  // namespace plat
