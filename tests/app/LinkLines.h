#pragma once
// Lines of link-blue text in the message list of a screenshot, for tests
// that click a link of a message.

#include <array>
#include <cmath>
#include <vector>

#include "ScreenPixels.h"

namespace apptest {

// The links' colour (29, 128, 204), not the file icon's lighter blue.
inline bool linkBlue(double r, double g, double b) {
    return std::abs(r - 29) < 14 && std::abs(g - 128) < 14 && std::abs(b - 204) < 14;
}

// The lowest line of link-blue text in the list, and where its first and
// last word groups lie (split at the widest gap: "Open", three spaces, then
// "Show in folder"; or two links with a word between them).
struct LinkLine {
    int y = -1, left = -1, firstGroupRight = -1, lastGroupLeft = -1, right = -1;
};

// The lines of link-blue text in the list, the lowest first.
inline std::vector<LinkLine> linkLines(const ScreenPixels& screen, const std::array<int, 4>& window) {
    const int left = window[0] + 300, rightEdge = window[0] + window[2] - 10;
    auto blueAt = [&](int x, int y) {
        const plat::Color c = screen.at(x, y);
        return linkBlue(c.red * 255, c.green * 255, c.blue * 255);
    };
    auto rowIsBlue = [&](int y) {
        for (int x = left; x < rightEdge; ++x)
            if (blueAt(x, y)) return true;
        return false;
    };
    auto lineOf = [&](int topRow, int bottomRow) {
        LinkLine line;
        std::vector<int> columns;
        for (int x = left; x < rightEdge; ++x)
            for (int y = topRow; y <= bottomRow; ++y)
                if (blueAt(x, y)) {
                    columns.push_back(x);
                    break;
                }
        int widest = 0;
        for (size_t i = 1; i < columns.size(); ++i)
            if (columns[i] - columns[i - 1] > widest)
                widest = columns[i] - columns[i - 1], line.lastGroupLeft = columns[i], line.firstGroupRight = columns[i - 1];
        line.y = (topRow + bottomRow) / 2;
        line.left = columns.empty() ? -1 : columns.front();
        line.right = columns.empty() ? -1 : columns.back();
        return line;
    };
    std::vector<LinkLine> lines;
    int bottomRow = -1;
    for (int y = std::min(screen.height(), window[1] + window[3] - 70) - 1; y > window[1] + 100; --y) {
        const bool blue = rowIsBlue(y);
        if (blue && bottomRow < 0) bottomRow = y;
        if (!blue && bottomRow >= 0) {
            lines.push_back(lineOf(y + 1, bottomRow));
            bottomRow = -1;
        }
    }
    return lines;
}

inline LinkLine lowestLinkLine(const ScreenPixels& screen, const std::array<int, 4>& window) {
    const std::vector<LinkLine> lines = linkLines(screen, window);
    return lines.empty() ? LinkLine{} : lines.front();
}

// "Open", three spaces, "Show in folder": a present document's two links
// (a single link such as "Download" has no gap that wide).
inline bool opensAndShowsInFolder(const LinkLine& line) {
    return line.lastGroupLeft - line.firstGroupRight >= 8 &&
           line.right - line.lastGroupLeft > line.firstGroupRight - line.left;
}

}  // namespace apptest
