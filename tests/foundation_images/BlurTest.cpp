/*
 * Holds tentBlur to a slow direct convolution, byte for byte, and then checks the image functions
 * that take a blur radius. Buffers have four bytes per pixel, and each channel is blurred by
 * itself. The noise comes from a fixed seed, so a failure repeats with the same pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "foundation/images/ImageUtils.h"
#include "foundation/images/TentBlur.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {
namespace {

// A straightforward tent convolution with repeated edges, to hold the
// running-sum version against.
std::vector<uint8_t> referenceTent(const std::vector<uint8_t>& in, int w, int h, uint64_t radius) {
    // A side of 2m - 1 has weights that rise to m and fall again: side 5 gives m = 3 and the
    // weights 1 2 3 2 1.
    const int m = int((tentKernelSide(radius) + 1) / 2);
    std::vector<uint8_t> out(in.size());
    // The weights of one direction add up to m * m, here 9 for m = 3, so those of the whole square
    // add up to m to the fourth power, 81.
    const uint64_t total = uint64_t(m) * m * m * m;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                uint64_t sum = 0;
                for (int dy = -(m - 1); dy <= m - 1; ++dy)
                    for (int dx = -(m - 1); dx <= m - 1; ++dx) {
                        // Clamping repeats the border pixels outward, which also covers a kernel
                        // wider than the image.
                        int sx = std::clamp(x + dx, 0, w - 1), sy = std::clamp(y + dy, 0, h - 1);
                        uint64_t weight = uint64_t(m - std::abs(dx)) * uint64_t(m - std::abs(dy));
                        sum += weight * in[std::size_t(sy * w + sx) * 4 + c];
                    }
                // Adding half the total rounds to the nearest value: with a total of 81, a sum of
                // 122 gives (122 + 40) / 81 = 2, where plain division would give 1.
                out[std::size_t(y * w + x) * 4 + c] = uint8_t((sum + total / 2) / total);
            }
    return out;
}

std::vector<uint8_t> noise(int w, int h) {
    std::mt19937 random(7);
    std::vector<uint8_t> pixels(std::size_t(w * h * 4));
    for (auto& p : pixels) p = uint8_t(random());
    return pixels;
}

std::vector<uint8_t> blurred(const std::vector<uint8_t>& in, int w, int h, uint64_t radius) {
    std::vector<uint8_t> out(in.size());
    tentBlur(in.data(), out.data(), w, h, std::size_t(w) * 4, radius);
    return out;
}

TEST(TentBlur, KernelSideIsOddAndRadiiOfOneSideMatch) {
    EXPECT_EQ(tentKernelSide(0), 1u);
    EXPECT_EQ(tentKernelSide(4), 5u);
    EXPECT_EQ(tentKernelSide(5), 5u);
    // A huge radius is held at the largest side instead of being passed on.
    EXPECT_EQ(tentKernelSide(uint64_t(1) << 40), kMaxTentSide);
    auto pixels = noise(23, 17);
    // Radii 4 and 5 share side 5, so their results must be identical; the same holds for 10 and
    // 11.
    EXPECT_EQ(blurred(pixels, 23, 17, 4), blurred(pixels, 23, 17, 5));
    EXPECT_EQ(blurred(pixels, 23, 17, 10), blurred(pixels, 23, 17, 11));
    EXPECT_NE(blurred(pixels, 23, 17, 5), blurred(pixels, 23, 17, 7));
}

TEST(TentBlur, RadiusZeroLeavesPixelsUnchanged) {
    auto pixels = noise(9, 5);
    EXPECT_EQ(blurred(pixels, 9, 5, 0), pixels);
    // Radius 1 also leaves a kernel of one pixel, whose single weight returns the input.
    EXPECT_EQ(blurred(pixels, 9, 5, 1), pixels);
}

TEST(TentBlur, MatchesDirectConvolutionWithRepeatedEdges) {
    for (uint64_t radius : {3u, 5u, 9u, 31u}) {  // 31 is wider than the image
        SCOPED_TRACE(radius);
        auto pixels = noise(13, 11);
        EXPECT_EQ(blurred(pixels, 13, 11, radius), referenceTent(pixels, 13, 11, radius));
    }
}

TEST(TentBlur, HonoursRowPaddingAndSinglePixelLines) {
    const int w = 5, h = 1;
    // Five pixels take 20 bytes, which leaves 12 bytes of padding in the row. The output is filled
    // with another value than the input, so a write past byte 19 would show.
    const std::size_t rowBytes = 32;
    std::vector<uint8_t> in(rowBytes * h, 0xEE), out(rowBytes * h, 0xAA);
    for (int x = 0; x < w; ++x) in[std::size_t(x) * 4] = uint8_t(x * 50);
    tentBlur(in.data(), out.data(), w, h, rowBytes, 3);
    EXPECT_EQ(out[20], 0xAA) << "padding past the row must not be written";
    // The reference expects rows without gaps, so the padding is dropped for it.
    std::vector<uint8_t> packed(std::size_t(w) * 4);
    for (int x = 0; x < w * 4; ++x) packed[std::size_t(x)] = in[std::size_t(x)];
    auto reference = referenceTent(packed, w, h, 3);
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), out.begin()));
}

plat::ImagePtr spotImage() {
    auto image = plat::Image::make({21, 21});
    image->fill(plat::Color::black());
    plat::GraphicsContext context(*image);
    // One white pixel in the middle, ten away from each edge, so that a small kernel spreads it
    // without touching the border.
    context.fillRect(plat::Rect(10, 10, 1, 1), plat::Color::white(1));
    return image;
}

TEST(ImageBlur, BlurredImageSpreadsASpotOverTheKernelOnly) {
    auto spot = spotImage();
    auto four = createBlurredImage(*spot, 4), five = createBlurredImage(*spot, 5);
    ASSERT_NE(four, nullptr);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) ASSERT_EQ(four->pixelAt(x, y), five->pixelAt(x, y));
    // Side 5 reaches (5 - 1) / 2 = 2 pixels from the spot, so column 12 is the last one to receive
    // light.
    EXPECT_GT(five->pixelAt(12, 10).red, 0);   // inside the 5 x 5 kernel
    EXPECT_EQ(five->pixelAt(13, 10).red, 0);   // outside it
    auto none = createBlurredImage(*spot, 0);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) ASSERT_EQ(none->pixelAt(x, y), spot->pixelAt(x, y));
}

TEST(ImageBlur, BlurImageGivesTheFrameSizeAndRefusesNothing) {
    auto blurredImage = ImageUtils::blurImage(spotImage(), 6, {42, 30.7});
    ASSERT_NE(blurredImage, nullptr);
    // A fractional frame size is cut, not rounded: 30.7 gives 30.
    EXPECT_EQ(blurredImage->size(), (plat::Size{42, 30}));
    EXPECT_EQ(ImageUtils::blurImage(nullptr, 6, {10, 10}), nullptr);
    // An image made without a size is answered with null, as a null pointer is.
    EXPECT_EQ(ImageUtils::blurImage(std::make_shared<plat::Image>(), 6, {10, 10}), nullptr);
    // A negative radius is no blur, not an enormous kernel.
    auto same = ImageUtils::blurImage(spotImage(), -3, {21, 21});
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->pixelAt(10, 10), plat::Color::white(1));
}

}  // namespace
}  // namespace lumoro
