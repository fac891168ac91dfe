/*
 * Compares two colours channel by channel, alpha included; a difference equal to the tolerance
 * already counts as too far.
 */
#pragma once
#include <cmath>

#include "platform/ui/Color.h"

namespace uikit_test {
inline bool near(plat::Color c, plat::Color want, double tolerance = 0.02) {
    return std::abs(c.red - want.red) < tolerance && std::abs(c.green - want.green) < tolerance &&
           std::abs(c.blue - want.blue) < tolerance && std::abs(c.alpha - want.alpha) < tolerance;
}
}  // namespace uikit_test
