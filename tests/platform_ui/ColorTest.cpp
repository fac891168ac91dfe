// Colours as component lists, the form layers and drawing code exchange.

#include <gtest/gtest.h>

#include "platform/ui/Color.h"

using plat::Color;

TEST(Colors, ComponentsRoundTripAndBadListsGiveNoColour) {
    EXPECT_EQ(Color::white(0.2, 0.5).components(), (std::vector<double>{0.2, 0.5}));
    // A grey has two components, white and alpha; a colour made from RGB has four. A list of three
    // fits neither, so it gives clear and sets ok to false.
    Color c = Color::rgb255(32, 36, 41);
    EXPECT_EQ(c.components().size(), 4u);
    bool ok = false;
    EXPECT_EQ(Color::fromComponents(c.components(), &ok), c);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Color::fromComponents({0.2, 0.5}, &ok), Color::white(0.2, 0.5));
    EXPECT_EQ(Color::fromComponents({1, 0, 0}, &ok), Color::clear());
    EXPECT_FALSE(ok);
    // 230 is 0xe6, and the top byte is alpha, here opaque.
    EXPECT_EQ(Color::rgb255(230, 230, 230).argb32(), 0xffe6e6e6u);
    EXPECT_EQ(Color::fromArgb32(0x80ff0000u).argb32(), 0x80ff0000u);
}
