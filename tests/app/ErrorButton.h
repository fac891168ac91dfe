#pragma once
// The send-error button beside a refused message, found in a screenshot.

#include <array>
#include <optional>
#include <utility>

#include "ScreenPixels.h"

namespace apptest {

// The error button's red face, found in the window's right half.
inline std::optional<std::pair<int, int>> errorButtonIn(const ScreenPixels& shot, const std::array<int, 4>& window) {
    for (int y = window[1] + window[3] - 1; y >= window[1]; --y)
        for (int x = window[0] + window[2] / 2; x < window[0] + window[2]; ++x) {
            const plat::Color c = shot.at(x, y);
            if (c.red * 255 > 190 && c.green * 255 < 110 && c.blue * 255 < 110) return std::make_pair(x + 4, y - 6);
        }
    return std::nullopt;
}

}  // namespace apptest
