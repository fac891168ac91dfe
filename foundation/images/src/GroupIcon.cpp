/*
 * Composes one square icon from the pictures of a group's members. A full 2 x 2 or 3 x 3 grid is
 * laid out first, then tiles are removed and the rest shifted so that incomplete rows sit centred.
 * Members and tiles are paired by index, so the tile order decides who appears where.
 */
#include "foundation/images/GroupIcon.h"

#include <cmath>

#include "foundation/images/BundleImage.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

void getRects(std::vector<plat::Rect>& rects, double padding, double width, int32_t count) {
    // The root is cut to a whole number, so count should be a square: 4 gives 2 columns, 9 gives
    // 3. Row 0 has the smallest y, which is the bottom.
    const int32_t edge = int32_t(std::sqrt(double(count)));
    if (edge <= 0) return;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t column = i % edge, row = i / edge;
        rects.emplace_back(padding * (column + 1) + width * column, padding * (row + 1) + width * row, width, width);
    }
}

std::vector<plat::Rect> eachRectInGroupWithCount2(int64_t count) {
    const double W = kGroupIconSide;
    double p = 10;
    std::vector<plat::Rect> rects;
    double s;
    if (count > 4) {
        p = 5;
        s = (W - 4 * p) / 3;
        getRects(rects, p, s, 9);
    } else {
        s = (W - 3 * p) / 2;
        getRects(rects, p, s, 4);
    }
    // Half the distance between neighbouring tiles: moving by it centres two tiles in a row of
    // three, or two rows in a grid of three.
    const double shift = (p + s) / 2;
    auto lowerAll = [&] {
        for (auto& r : rects) r.origin.y -= shift;
    };
    auto leftFirstTwo = [&] {
        rects[0].origin.x -= shift;
        rects[1].origin.x -= shift;
    };
    if (count < 4) {
        // Of the four tiles the bottom left goes and the bottom right is centred, giving one below
        // two for a count of 3. For 2 that lone tile goes as well, and the upper pair drops to
        // mid-height.
        rects.erase(rects.begin());
        rects[0].origin.x = (W - s) / 2;
        if (count == 2) {
            rects.erase(rects.begin());
            lowerAll();
        }
    } else if (count == 5 || count == 6) {
        // The bottom row goes and the other two move down half a step. For 5, the lower row also
        // loses a tile and its remaining two are centred.
        rects.erase(rects.begin(), rects.begin() + 3);
        lowerAll();
        if (count == 5) {
            rects.erase(rects.begin());
            leftFirstTwo();
        }
    } else if (count == 7 || count == 8) {
        if (count == 8) {
            rects.erase(rects.begin());
            leftFirstTwo();
        } else {
            // Index 2 is erased before index 0, since erasing the front first would renumber the
            // others. The middle tile of the bottom row stays.
            rects.erase(rects.begin() + 2);
            rects.erase(rects.begin());
        }
    }
    return rects;
}

plat::ImagePtr groupIconWith(const std::vector<GroupMember>& members, plat::Color background) {
    if (members.size() < 2) return nullptr;
    const auto tiles = eachRectInGroupWithCount2(int64_t(members.size()));
    auto icon = plat::Image::make({kGroupIconSide, kGroupIconSide});
    plat::GraphicsContext context(*icon);
    context.fillRect(plat::Rect(0, 0, kGroupIconSide, kGroupIconSide), background);
    // Members past the ninth are not drawn. One without a usable picture leaves its tile showing
    // the background, and the others keep their places.
    for (std::size_t i = 0; i < members.size() && i < tiles.size(); ++i) {
        const auto* name = std::get_if<std::string>(&members[i]);
        plat::ImagePtr picture = name ? imageNamed(*name) : std::get<plat::ImagePtr>(members[i]);
        if (picture && picture->isValid()) picture->drawInRect(context, tiles[i]);
    }
    return icon;
}

}  // namespace lumoro
