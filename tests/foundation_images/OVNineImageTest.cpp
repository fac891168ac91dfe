/*
 * Checks an image cut into nine pieces and drawn at any size: the cut itself, the cache of
 * finished renderings, and drawing at an offset. Drawing asks the scale source for the current
 * scale and reuses a rendering of the same size and scale where one is held.
 */
#include <gtest/gtest.h>

#include "foundation/images/OVNineImage.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {
namespace {

// 21 x 21 red with a green cross through (10, 10) and a blue bottom-left corner mark.
plat::ImagePtr crossImage() {
    auto image = plat::Image::filled({21, 21}, plat::Color::pureRed());
    plat::GraphicsContext context(*image);
    context.fillRect(plat::Rect(10, 0, 1, 21), plat::Color::pureGreen());
    context.fillRect(plat::Rect(0, 10, 21, 1), plat::Color::pureGreen());
    context.fillRect(plat::Rect(0, 0, 4, 4), plat::Color::pureBlue());
    return image;
}

TEST(NineImage, CutsTenPointCornersOnePointEdgesAndACentre) {
    // Corners of 10 leave 21 - 20 = 1 point for the edges and the centre, which is the green pixel
    // at (10, 10).
    auto nine = OVNineImage::imageWithNinePoint(crossImage(), {10, 10});
    ASSERT_NE(nine, nullptr);
    using P = OVNineImage::Piece;
    for (P corner : {P::TopLeft, P::TopRight, P::BottomLeft, P::BottomRight})
        EXPECT_EQ(nine->piece(corner)->size(), (plat::Size{10, 10}));
    EXPECT_EQ(nine->piece(P::TopEdge)->size(), (plat::Size{1, 10}));
    EXPECT_EQ(nine->piece(P::LeftEdge)->size(), (plat::Size{10, 1}));
    EXPECT_EQ(nine->piece(P::Centre)->size(), (plat::Size{1, 1}));
    EXPECT_EQ(nine->piece(P::Centre)->pixelAt(0, 0), plat::Color::pureGreen());
    EXPECT_EQ(OVNineImage::imageWithNinePoint(std::make_shared<plat::Image>(), {1, 1}), nullptr);
}

TEST(NineImage, RendersEachSizeOncePerScaleAndKeepsTen) {
    auto nine = OVNineImage::imageWithNinePoint(crossImage(), {10, 10});
    nine->setScaleSource([] { return 2.0f; });
    auto target = plat::Image::make({300, 100});
    plat::GraphicsContext context(*target);
    nine->drawInRect(context, plat::Rect(0, 0, 100, 40));
    nine->drawInRect(context, plat::Rect(0, 0, 100, 40));
    EXPECT_EQ(nine->cachedRenderings(), 1u);
    // The key is width, height and scale with six decimals; a change to that format breaks this
    // lookup.
    EXPECT_TRUE(nine->hasRendering("100.000000_40.000000_2.000000"));
    EXPECT_EQ(target->pixelAt(1, 1), plat::Color::pureBlue());
    EXPECT_EQ(target->pixelAt(50, 20), plat::Color::pureGreen());
    EXPECT_EQ(target->pixelAt(5, 35), plat::Color::pureRed());
    // Ten new sizes, 51 to 60 wide, follow the first, making eleven in all. The 100 by 40
    // rendering is both the oldest and the longest unused, so it is the one dropped.
    for (int i = 1; i <= 10; ++i) nine->drawInRect(context, plat::Rect(0, 0, 50 + i, 30));
    EXPECT_EQ(nine->cachedRenderings(), OVNineImage::kCacheLimit);
    EXPECT_FALSE(nine->hasRendering("100.000000_40.000000_2.000000"));
}

TEST(NineImage, DrawingAwayFromTheOriginMovesThePicture) {
    auto nine = OVNineImage::imageWithNinePoint(crossImage(), {10, 10});
    // At scale 1 a rendering's pixels match the target's one to one, so the pictures can be
    // compared exactly.
    nine->setScaleSource([] { return 1.0f; });
    auto atOrigin = plat::Image::make({200, 100}), moved = plat::Image::make({200, 100});
    {
        plat::GraphicsContext a(*atOrigin), b(*moved);
        nine->drawInRect(a, plat::Rect(0, 0, 60, 30));
        // The origin is not in the cache key, so this draw can reuse the rendering made for the
        // first; the offset has to be applied when it is placed.
        nine->drawInRect(b, plat::Rect(70, 40, 60, 30));
    }
    for (int y = 0; y < 30; y += 3)
        for (int x = 0; x < 60; x += 3) ASSERT_EQ(atOrigin->pixelAt(x, y), moved->pixelAt(x + 70, y + 40));
}

}  // namespace
}  // namespace lumoro
