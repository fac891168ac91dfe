// Stretchable images: slice rectangles, slice contents and the cached picture.

#include <gtest/gtest.h>

#include "Pixels.h"
#include "platform/ui/GraphicsContext.h"
#include "uikit/images/BFImage.h"

using namespace lumoro;
using plat::Color;
using plat::Rect;
using uikit_test::near;

namespace {

// A 40x30 image: red corners of 10x6, blue edges, green centre.
plat::ImagePtr framedImage() {
    auto image = plat::Image::make({40, 30});
    plat::GraphicsContext c(*image);
    // Later fills cover earlier ones: blue everywhere, then the green centre of 40 - 2 * 10 = 20
    // by 30 - 2 * 6 = 18, then the red corners.
    c.fillRect(Rect(0, 0, 40, 30), Color::pureBlue());
    c.fillRect(Rect(10, 6, 20, 18), Color::pureGreen());
    for (Rect r : {Rect(0, 0, 10, 6), Rect(30, 0, 10, 6), Rect(0, 24, 10, 6), Rect(30, 24, 10, 6)})
        c.fillRect(r, Color::pureRed());
    return image;
}

}  // namespace

TEST(BFImage, SliceRectanglesForCapsTenAndSix) {
    auto image = stretchableImageWithLeftCapWidth(framedImage(), 10, 6);
    ASSERT_TRUE(image);
    // Each cap applies to both opposite sides: left 10 gives right 10 as well, and top 6 gives
    // bottom 6.
    EXPECT_EQ(image->stretchInsets(), BFEdgeInsetsMake(6, 10, 6, 10));
    auto rects = BFImage::sliceRects(image->size(), image->stretchInsets());
    // The origin is at the bottom left, so the top row starts at y = 30 - 6 = 24. Slices run from
    // left to right and from the top row down, which makes index 4 the centre.
    const Rect expect[9] = {
        {0, 24, 10, 6}, {10, 24, 20, 6}, {30, 24, 10, 6},  // top row
        {0, 6, 10, 18}, {10, 6, 20, 18}, {30, 6, 10, 18},  // middle row
        {0, 0, 10, 6},  {10, 0, 20, 6},  {30, 0, 10, 6},   // bottom row
    };
    ASSERT_EQ(rects.size(), 9u);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(rects[size_t(i)], expect[i]) << "slice " << i;

    auto slices = image->sliceImages();
    EXPECT_EQ(slices[0]->size(), (plat::Size{10, 6}));
    EXPECT_EQ(slices[4]->size(), (plat::Size{20, 18}));
    // The sampled points are the middles of the slices, well away from their borders.
    EXPECT_TRUE(near(slices[0]->pixelAt(5, 3), Color::pureRed()));
    EXPECT_TRUE(near(slices[1]->pixelAt(10, 3), Color::pureBlue()));
    EXPECT_TRUE(near(slices[4]->pixelAt(10, 9), Color::pureGreen()));
    EXPECT_EQ(image->sliceImages()[4], slices[4]);  // cut once
}

TEST(BFImage, DrawingTwiceAtOneSizeAssemblesOnce) {
    auto image = stretchableImageWithLeftCapWidth(framedImage(), 10, 6);
    auto target = plat::Image::make({260, 80});
    plat::GraphicsContext c(*target);
    image->drawInRect(c, Rect(0, 0, 200, 50), Rect(), plat::CompositeOp::SourceOver, 1.0);
    image->drawInRect(c, Rect(0, 0, 200, 50), Rect(), plat::CompositeOp::SourceOver, 1.0);
    // The second draw has the same size and reuses the assembled picture.
    EXPECT_EQ(image->assemblyCount(), 1u);
    // One point wider is a new size and forces a new assembly. The cache then reports the latest
    // size, 201 by 50.
    image->drawInRect(c, Rect(0, 0, 201, 50), Rect(), plat::CompositeOp::SourceOver, 1.0);
    EXPECT_EQ(image->assemblyCount(), 2u);
    EXPECT_EQ(image->cachedImageSize(), (plat::Size{201, 50}));
}

TEST(BFImage, StretchedPictureKeepsCornersAtTheDestination) {
    auto image = stretchableImageWithLeftCapWidth(framedImage(), 10, 6);
    auto target = plat::Image::filled({260, 80}, Color::white(1));
    {
        // The context is closed at the end of this block, before the pixels are read.
        plat::GraphicsContext c(*target);
        // Off the origin, and with a caller's opacity the cached path ignores.
        image->drawInRect(c, Rect(50, 20, 200, 50), Rect(), plat::CompositeOp::SourceOver, 0.5);
    }
    // The destination covers x 50 to 250 and y 20 to 70. {52, 22} and {247, 67} lie within 3
    // points of opposite corners, so they are red only if the 10 by 6 corners were not stretched.
    EXPECT_TRUE(near(target->pixelAt(52, 22), Color::pureRed()));     // bottom-left corner
    EXPECT_TRUE(near(target->pixelAt(247, 67), Color::pureRed()));    // top-right corner
    EXPECT_TRUE(near(target->pixelAt(150, 22), Color::pureBlue()));   // bottom edge
    // At the requested opacity of 0.5 over white this would be a pale green; pure green shows that
    // the cached path drew at full opacity.
    EXPECT_TRUE(near(target->pixelAt(150, 45), Color::pureGreen()));  // centre, at full opacity
    EXPECT_TRUE(near(target->pixelAt(40, 40), Color::white(1)));      // outside

    // The short form draws the same picture without the cache.
    auto other = plat::Image::filled({260, 80}, Color::white(1));
    {
        plat::GraphicsContext c(*other);
        image->drawInRect(c, Rect(50, 20, 200, 50));
    }
    EXPECT_TRUE(near(other->pixelAt(150, 45), Color::pureGreen()));
    // Still the one assembly from the first draw: the short form neither uses nor refreshes the
    // cached picture.
    EXPECT_EQ(image->assemblyCount(), 1u);
}

TEST(BFImage, InsetsChangedAfterSlicingDoNotChangeThePicture) {
    auto image = stretchableImageWithEdgeInsets(framedImage(), BFEdgeInsetsMake(6, 10, 6, 10));
    auto first = image->sliceImages();
    // Insets of 1 would give corners of 1 by 1. The slices were already cut, so the same 10 by 6
    // objects come back; insets must therefore be set before the first use.
    image->setStretchInsets(BFEdgeInsetsMake(1, 1, 1, 1));
    EXPECT_EQ(image->sliceImages()[0], first[0]);
    EXPECT_EQ(image->sliceImages()[0]->size(), (plat::Size{10, 6}));
}

TEST(BFImage, BadInputsGiveEmptySlicesOrNoImage) {
    // A missing source and one without area both give a null image, so callers have to check the
    // result.
    EXPECT_EQ(stretchableImageWithLeftCapWidth(nullptr, 1, 1), nullptr);
    EXPECT_EQ(stretchableImageWithLeftCapWidth(plat::Image::make({0, 0}), 1, 1), nullptr);
    // Caps that meet in the middle: the centre and edges are empty; drawing goes on.
    auto image = stretchableImageWithLeftCapWidth(framedImage(), 20, 0);
    // 40 - 20 - 20 leaves a centre of zero width. Its slice is still an object, so it can be asked
    // for isValid(), which answers false.
    auto slices = image->sliceImages();
    EXPECT_FALSE(slices[4]->isValid());
    auto target = plat::Image::make({100, 40});
    plat::GraphicsContext c(*target);
    image->drawInRect(c, Rect(0, 0, 100, 40), Rect(), plat::CompositeOp::SourceOver, 1);
    image->drawInRect(c, Rect(0, 0, 0, 40), Rect(), plat::CompositeOp::SourceOver, 1);  // zero width: nothing
    // The first draw assembles despite the empty slices. The zero-width one returns before
    // assembling, so the count stays at 1.
    EXPECT_EQ(image->assemblyCount(), 1u);
}
