// Filled rectangles: one whose edges land on pixels colours exactly its
// pixels, each as a smoothed fill's wholly covered pixel would be; one with
// an edge inside a pixel still blends that pixel.

#include <gtest/gtest.h>

#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"

namespace {

struct FillCase {
    const char* name;
    double scale;
    plat::Rect whole;       // edges on device pixels at `scale`
    plat::Rect fractional;  // its right edge inside a pixel
    plat::Color color;
};

// The image's pixels from the top row, `scale` pixels per point.
plat::Color pixel(const plat::Image& image, double scale, double x, double yFromTop) {
    return image.pixelFromTop(int(x * scale), int(yFromTop * scale));
}

}  // namespace

TEST(RectFill, AFillOnWholePixelsColoursExactlyThemAsASmoothedFillCoversItsInnerPixels) {
    const plat::Color grey = plat::Color::rgb255(0xF4, 0xF4, 0xF4);
    const plat::Color translucentBlue = plat::Color::rgb255(0x50, 0x85, 0xBD, 0.5);
    const FillCase cases[] = {
        {"opaque, one pixel per point", 1, {4, 6, 10, 8}, {20, 6, 10.5, 8}, grey},
        {"translucent, one pixel per point", 1, {4, 6, 10, 8}, {20, 6, 10.5, 8}, translucentBlue},
        {"half points at two pixels per point", 2, {4.5, 6, 9.5, 8}, {20, 6, 10.25, 8}, translucentBlue},
        {"a strip two points wide", 1, {38, 0, 2, 24}, {20, 6, 10.5, 8}, grey},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = plat::Image::make({40, 24}, c.scale);
        {
            plat::GraphicsContext context(*image);
            context.fillRect({0, 0, 40, 24}, plat::Color::white(1));
            context.fillRect(c.whole, c.color);
            context.fillRect(c.fractional, c.color);
        }
        // The y-up rectangles read from the top: row = 24 - maxY.
        const double top = 24 - c.whole.maxY(), bottom = 24 - c.whole.minY();
        const plat::Color inner = pixel(*image, c.scale, c.fractional.minX() + 1, 24 - c.fractional.maxY() + 1);
        EXPECT_NE(inner.argb32(), plat::Color::white(1).argb32());
        const double step = 1 / c.scale;
        for (double x = c.whole.minX(); x < c.whole.maxX(); x += step)
            for (double y = top; y < bottom; y += step)
                ASSERT_EQ(pixel(*image, c.scale, x, y).argb32(), inner.argb32()) << "at " << x << "," << y;
        for (double y = top; y < bottom; y += step) {
            if (c.whole.minX() >= step)
                EXPECT_EQ(pixel(*image, c.scale, c.whole.minX() - step, y).argb32(), plat::Color::white(1).argb32());
            if (c.whole.maxX() < 40)
                EXPECT_EQ(pixel(*image, c.scale, c.whole.maxX(), y).argb32(), plat::Color::white(1).argb32());
        }
        if (top >= step)
            EXPECT_EQ(pixel(*image, c.scale, c.whole.minX(), top - step).argb32(), plat::Color::white(1).argb32());
        if (bottom < 24) EXPECT_EQ(pixel(*image, c.scale, c.whole.minX(), bottom).argb32(), plat::Color::white(1).argb32());

        // The pixel the fractional edge cuts is blended, lighter than inside.
        const double edgeX = c.fractional.maxX() - 0.1;
        const plat::Color edge = pixel(*image, c.scale, edgeX, 24 - c.fractional.maxY() + 1);
        EXPECT_NE(edge.argb32(), inner.argb32());
        EXPECT_NE(edge.argb32(), plat::Color::white(1).argb32());
    }
}
