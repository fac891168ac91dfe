#pragma once
// The rows of a conversation's messages on a screenshot, found by their
// time stamps: bands of grey ink in the list's time column, one per row.

#include <cmath>
#include <vector>

#include "ScreenPixels.h"

namespace apptest {

// The screen rows of the time stamps in the list's time column: bands of
// grey ink, one per message row.
inline std::vector<int> timeBands(const ScreenPixels& shot, const ScreenRect& column) {
    std::vector<int> middles;
    int bandStart = -1;
    for (int y = column.y; y <= column.y + column.height; ++y) {
        bool ink = false;
        for (int x = column.x; y < column.y + column.height && x < column.x + column.width && !ink; ++x) {
            const plat::Color c = shot.at(x, y);
            ink = c.red < 0.85 && std::abs(c.red - c.green) < 0.05 && std::abs(c.green - c.blue) < 0.05;
        }
        if (ink && bandStart < 0) bandStart = y;
        if (!ink && bandStart >= 0) {
            middles.push_back((bandStart + y - 1) / 2);
            bandStart = -1;
        }
    }
    return middles;
}

}  // namespace apptest
