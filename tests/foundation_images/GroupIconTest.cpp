/*
 * Checks the group icon, a 100 by 100 picture that shows members as tiles on a background colour.
 * The first test fixes the tile rectangles for each member count; the later ones draw icons and
 * look up the same rectangles to know where to sample. A wrong layout can therefore also show up
 * as a wrong colour in the drawing tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/images/GroupIcon.h"

namespace lumoro {
namespace {

// A member count with the expected minX and minY of its tiles, in member order.
struct Layout {
    int members;
    std::vector<std::pair<double, double>> tiles;
};

TEST(GroupIcon, TileLayoutsForTwoToNineMembers) {
    // Three tiles of side a and four gaps of 5 fill 100, so a is 80/3. The second and third
    // columns start at b = 5 + a + 5 and c = b + a + 5. A centred pair starts at d = (100 - 2a -
    // 5) / 2, about 20.83, and its second tile at d + a + 5 = 52.5.
    const double a = 80.0 / 3, b = 110.0 / 3, c = 205.0 / 3, d = 125.0 / 6;
    const Layout table[] = {
        {2, {{10, 32.5}, {55, 32.5}}},
        {3, {{32.5, 10}, {10, 55}, {55, 55}}},
        {4, {{10, 10}, {55, 10}, {10, 55}, {55, 55}}},
        {5, {{d, d}, {52.5, d}, {5, 52.5}, {b, 52.5}, {c, 52.5}}},
        {6, {{5, d}, {b, d}, {c, d}, {5, 52.5}, {b, 52.5}, {c, 52.5}}},
        {7, {{b, 5}, {5, b}, {b, b}, {c, b}, {5, c}, {b, c}, {c, c}}},
        {8, {{d, 5}, {52.5, 5}, {5, b}, {b, b}, {c, b}, {5, c}, {b, c}, {c, c}}},
        {9, {{5, 5}, {b, 5}, {c, 5}, {5, b}, {b, b}, {c, b}, {5, c}, {b, c}, {c, c}}},
        {12, {{5, 5}, {b, 5}, {c, 5}, {5, b}, {b, b}, {c, b}, {5, c}, {b, c}, {c, c}}},
    };
    for (const auto& layout : table) {
        SCOPED_TRACE(layout.members);
        auto rects = eachRectInGroupWithCount2(layout.members);
        ASSERT_EQ(rects.size(), layout.tiles.size());
        // Up to four members use 35-point tiles: 10 + 35 + 10 + 35 + 10 = 100.
        const double side = layout.members > 4 ? a : 35;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            EXPECT_NEAR(rects[i].minX(), layout.tiles[i].first, 1e-9) << i;
            EXPECT_NEAR(rects[i].minY(), layout.tiles[i].second, 1e-9) << i;
            EXPECT_NEAR(rects[i].width(), side, 1e-9);
            EXPECT_NEAR(rects[i].height(), side, 1e-9);
        }
    }
    // One member or none gets the three-member layout.
    EXPECT_EQ(eachRectInGroupWithCount2(1), eachRectInGroupWithCount2(3));
    EXPECT_EQ(eachRectInGroupWithCount2(-2), eachRectInGroupWithCount2(3));
}

// Holds for i from 0 to 11, where red runs from 20 to 240; at 12 it would pass 255.
plat::Color tileColor(int i) { return plat::Color::rgb255(20 * (i + 1), 255 - 20 * i, 40); }

// Samples the tile's middle, away from edges at fractional positions. The expected colour takes
// the same trip through 8-bit channels as a stored pixel, without which a grey of 0.5 would not
// compare equal.
bool shows(const plat::Image& icon, const plat::Rect& tile, plat::Color color) {
    return icon.pixelAt(int(tile.midX()), int(tile.midY())) == plat::Color::fromArgb32(color.argb32());
}

TEST(GroupIcon, DrawsAtMostNineMembersOnTheBackground) {
    const plat::Color grey = plat::Color::white(0.5);
    std::vector<GroupMember> members;
    for (int i = 0; i < 12; ++i) members.emplace_back(plat::Image::filled({10, 10}, tileColor(i)));
    auto icon = groupIconWith(members, grey);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size(), (plat::Size{100, 100}));
    auto tiles = eachRectInGroupWithCount2(12);
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(shows(*icon, tiles[std::size_t(i)], tileColor(i))) << i;
    // The middle of this rectangle is (2, 2), outside the first tile, which starts at 5.
    EXPECT_TRUE(shows(*icon, plat::Rect(0, 0, 4, 4), grey));
}

TEST(GroupIcon, FewerThanTwoMembersGiveNoIcon) {
    EXPECT_EQ(groupIconWith({}, plat::Color::white(0.5)), nullptr);
    EXPECT_EQ(groupIconWith({GroupMember(plat::Image::filled({4, 4}, tileColor(0)))}, plat::Color::white(0.5)),
              nullptr);
}

TEST(GroupIcon, UnreadableMembersLeaveTheirTileBlank) {
    const plat::Color grey = plat::Color::white(0.5);
    std::vector<GroupMember> members = {
        GroupMember(plat::Image::filled({8, 8}, tileColor(0))),
        GroupMember(plat::ImagePtr()),                        // could not be decoded
        GroupMember(std::string("no_such_bundle_image")),     // no such artwork
        GroupMember(std::string("keypad_1")),                 // bundle artwork
        GroupMember(plat::Image::filled({8, 8}, tileColor(4))),
    };
    auto icon = groupIconWith(members, grey);
    ASSERT_NE(icon, nullptr);
    // Members without a picture still count, so the layout is the one for five.
    auto tiles = eachRectInGroupWithCount2(5);
    EXPECT_TRUE(shows(*icon, tiles[0], tileColor(0)));
    EXPECT_TRUE(shows(*icon, tiles[1], grey));
    EXPECT_TRUE(shows(*icon, tiles[2], grey));
    EXPECT_FALSE(shows(*icon, tiles[3], grey));
    EXPECT_TRUE(shows(*icon, tiles[4], tileColor(4))) << "members after a blank one are still drawn";
}

}  // namespace
}  // namespace lumoro
