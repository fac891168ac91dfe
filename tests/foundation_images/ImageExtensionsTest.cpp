/*
 * Checks the helpers that stretch or scale an image to a new size. The stretch sources have
 * differently coloured parts, so a sampled pixel tells which part of the source ended up there.
 */
#include <gtest/gtest.h>

#include "foundation/images/ImageExtensions.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {
namespace {

// 21 x 21: a red 10-point frame around a one-point green cross at (10, 10).
plat::ImagePtr framed() {
    auto image = plat::Image::filled({21, 21}, plat::Color::pureRed());
    plat::GraphicsContext context(*image);
    context.fillRect(plat::Rect(10, 0, 1, 21), plat::Color::pureGreen());
    context.fillRect(plat::Rect(0, 10, 21, 1), plat::Color::pureGreen());
    context.fillRect(plat::Rect(0, 0, 3, 3), plat::Color::pureBlue());  // marks the bottom-left corner
    return image;
}

TEST(ImageExtensions, NinePartStretchKeepsCornersAndStretchesTheCross) {
    // Insets of 10 leave a one-point centre in the 21-point source. In the result it covers x from
    // 10 to 90 and y from 10 to 30, while the corners stay 10 by 10.
    auto out = stretchableImageWithSize(*framed(), {100, 40}, {10, 10, 10, 10});
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->size(), (plat::Size{100, 40}));
    EXPECT_EQ(out->pixelAt(1, 1), plat::Color::pureBlue()) << "corner keeps its place and size";
    EXPECT_EQ(out->pixelAt(4, 4), plat::Color::pureRed());
    EXPECT_EQ(out->pixelAt(50, 20), plat::Color::pureGreen()) << "the centre fills its part";
    EXPECT_EQ(out->pixelAt(95, 35), plat::Color::pureRed());
}

TEST(ImageExtensions, ThreePartStretchWithNoMiddleDrawsOnlyTheCaps) {
    auto source = plat::Image::filled({30, 10}, plat::Color::pureRed());
    {
        plat::GraphicsContext context(*source);
        context.fillRect(plat::Rect(10, 0, 10, 10), plat::Color::pureGreen());
    }
    // The result's width is the sum of the three arguments, 10 + 0 + 10 = 20; the source's green
    // middle must leave no column behind.
    auto capsOnly = stretchableImageWithCaps(*source, 10, 0, 10);
    EXPECT_EQ(capsOnly->size(), (plat::Size{20, 10}));
    for (int x = 0; x < 20; ++x) EXPECT_EQ(capsOnly->pixelAt(x, 5), plat::Color::pureRed()) << x;
    auto wide = stretchableImageWithCaps(*source, 10, 50, 10);
    EXPECT_EQ(wide->size(), (plat::Size{70, 10}));
    EXPECT_EQ(wide->pixelAt(35, 5), plat::Color::pureGreen());
    // With a middle of 50 the right cap starts at 60, so x = 65 lies inside it.
    EXPECT_EQ(wide->pixelAt(65, 5), plat::Color::pureRed());
}

TEST(ImageExtensions, ScaleToWidthKeepsTheAspect) {
    auto out = scaleImageToWidth(*plat::Image::filled({40, 30}, plat::Color::pureBlue()), 100);
    ASSERT_NE(out, nullptr);
    // The height follows the width's factor: 30 * 100 / 40 = 75.
    EXPECT_EQ(out->size(), (plat::Size{100, 75}));
    EXPECT_EQ(scaleImageToWidth(plat::Image(), 100), nullptr);
}

}  // namespace
}  // namespace lumoro
