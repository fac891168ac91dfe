// Pictures drawn at a size other than their own pixels' (double-density
// artwork on a single-density canvas, a picture fitted into a square): the
// scaled pixels kept for a redraw are the ones a smooth draw of the picture
// sets, and a picture changed since is never drawn from pixels kept for it
// before the change.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/PixelImages.h"

namespace {

// 48 x 48 pixels at two a point, colour and transparency varying across it.
plat::ImagePtr pattern() {
    constexpr int kSide = 48;
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &pixels[(size_t(y) * kSide + size_t(x)) * 4];
            const int alpha = 40 + (x * 7 + y * 3) % 216;
            p[0] = uint8_t(alpha * y / (kSide - 1));        // blue, premultiplied
            p[1] = uint8_t(alpha * (x ^ y) / 63);           // green
            p[2] = uint8_t(alpha * x / (kSide - 1));        // red
            p[3] = uint8_t(alpha);
        }
    return plat::imageFromPremultipliedBgra(pixels.data(), kSide, kSide, kSide * 4, 2.0);
}

std::vector<uint32_t> pixelsOf(const plat::Image& image) {
    std::vector<uint32_t> out;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const plat::Color c = image.pixelAt(x, y);
            auto byte = [](double v) { return uint32_t(v * 255 + 0.5); };
            out.push_back(byte(c.alpha) << 24 | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue));
        }
    return out;
}

// `picture` drawn into `dest` of a transparent 64 x 64 canvas.
std::vector<uint32_t> drawn(const plat::ImagePtr& picture, const plat::Rect& dest, plat::CompositeOp op,
                            double canvasScale = 1.0) {
    plat::Image canvas(plat::Size(64, 64), canvasScale);
    {
        plat::GraphicsContext context(canvas);
        picture->drawInRect(context, dest, plat::Rect(), op, 1.0);
    }
    return pixelsOf(canvas);
}

}  // namespace

TEST(ScaledPictureDrawing, RedrawsFromKeptPixelsSetWhatTheSmoothDrawOfThePictureSets) {
    struct Case {
        const char* what;
        plat::Rect dest;
        double canvasScale;
    };
    const auto picture = pattern();
    for (const Case& c : {Case{"made smaller", plat::Rect(0, 0, 30, 30), 1.0},
                          Case{"made smaller, shifted", plat::Rect(3, 5, 30, 30), 1.0},
                          Case{"stretched", plat::Rect(2, 1, 44, 20), 1.0},
                          Case{"made larger", plat::Rect(0, 0, 60, 60), 1.0},
                          Case{"off whole pixels", plat::Rect(0.5, 0.25, 30, 30), 1.0},
                          Case{"on a double-density canvas", plat::Rect(1, 2, 30, 30), 2.0}}) {
        SCOPED_TRACE(c.what);
        // On a transparent canvas, copying the picture's pixels sets what
        // drawing them over sets; the copy is always drawn from the picture.
        const auto expected = drawn(picture, c.dest, plat::CompositeOp::Copy, c.canvasScale);
        EXPECT_EQ(drawn(picture, c.dest, plat::CompositeOp::SourceOver, c.canvasScale), expected) << "first draw";
        EXPECT_EQ(drawn(picture, c.dest, plat::CompositeOp::SourceOver, c.canvasScale), expected) << "redraw";
    }
}

TEST(ScaledPictureDrawing, APictureChangedSinceItWasDrawnIsDrawnAsItIsNow) {
    auto picture = plat::Image::filled(plat::Size(24, 24), plat::Color::rgb(1, 0, 0));
    const plat::Rect dest(0, 0, 30, 30);
    EXPECT_EQ(drawn(picture, dest, plat::CompositeOp::SourceOver)[64 * 10 + 10], 0xFFFF0000u);

    picture->fill(plat::Color::rgb(0, 0, 1));
    EXPECT_EQ(drawn(picture, dest, plat::CompositeOp::SourceOver)[64 * 10 + 10], 0xFF0000FFu) << "filled again";

    {
        plat::GraphicsContext context(*picture);
        context.fillRect(plat::Rect(0, 0, 24, 24), plat::Color::rgb(0, 1, 0));
        // Drawn while its painter is still open: what has been painted so far.
        EXPECT_EQ(drawn(picture, dest, plat::CompositeOp::SourceOver)[64 * 10 + 10], 0xFF00FF00u) << "while painted";
        context.fillRect(plat::Rect(0, 0, 24, 24), plat::Color::rgb(1, 1, 0));
        EXPECT_EQ(drawn(picture, dest, plat::CompositeOp::SourceOver)[64 * 10 + 10], 0xFFFFFF00u) << "painted on";
    }
    EXPECT_EQ(drawn(picture, dest, plat::CompositeOp::SourceOver)[64 * 10 + 10], 0xFFFFFF00u) << "after its painter";
}
