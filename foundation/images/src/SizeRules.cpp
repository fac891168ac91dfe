#include <cmath>

#include "foundation/images/ImageUtils.h"
#include "platform/core/Log.h"

namespace lumoro {
namespace {

plat::Size scaled(plat::Size size, float k) {
    return {std::ceil(size.width * double(k)), std::ceil(size.height * double(k))};
}

}  // namespace

plat::Size strongsize(plat::Size size, float maximum) {
    if (size.width > maximum) size = scaled(size, float(maximum / size.width));
    if (size.height > maximum) size = scaled(size, float(maximum / size.height));
    return size;
}

plat::Size resizeToMaxCorner(plat::Size size, float maximum) {
    size.width = std::max(size.width, 90.0);
    size.height = std::max(size.height, 90.0);
    if (size.width > size.height) {
        float divisor = float(size.width / maximum);
        return {double(maximum), std::ceil(size.height / double(divisor))};
    }
    float divisor = float(size.height / maximum);
    return {std::ceil(size.width / double(divisor)), double(maximum)};
}

plat::Size strongsizeWithMinMax(plat::Size size, float minimum, float maximum) {
    struct Step {
        bool width;
        bool above;
        float bound;
    };
    const Step steps[] = {{true, true, maximum}, {false, true, maximum}, {true, false, minimum}, {false, false, minimum}};
    for (const Step& step : steps) {
        const double side = step.width ? size.width : size.height;
        if (step.above ? !(side > step.bound) : !(side < step.bound)) continue;
        // A side of zero cannot be scaled up to a minimum; leave it rather
        // than fill the size with infinities.
        if (side <= 0) continue;
        const float k = float(step.bound / side);
        if (k == 0) LUM_LOG_ERROR("%s", "");
        size = scaled(size, k);
    }
    size.width = std::min(size.width, double(maximum));
    size.height = std::min(size.height, double(maximum));
    return size;
}

}  // namespace lumoro
