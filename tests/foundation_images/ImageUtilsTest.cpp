/*
 * Checks the image helpers in three groups: identicons painted from key bits, the size rules on
 * plain numbers, and the functions that crop, compress, round or resize real pixels. Expected
 * values are mostly worked out by hand from small inputs. Tests that expect a log message create a
 * log capture before the call, so that the message is caught.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/images/ImageUtils.h"
#include "platform/core/Log.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {
namespace {

// Brings a colour to the 8-bit channels a pixel holds, so that computed and sampled colours
// compare equal.
plat::Color quantised(const plat::Color& c) { return plat::Color::fromArgb32(c.argb32()); }

TEST(Identicon, KeyBitsPaintThePaletteRowByRowFromTheTop) {
    // Each cell takes two bits, lowest first: 0x1B is 00 01 10 11 in binary and reads 3, 2, 1, 0,
    // while 0xE4 reads 0, 1, 2, 3. Two bytes thus fill one row of eight cells.
    std::string key = {char(0x1B), char(0xE4)};
    auto image = SVIdenticonImage(key, {64, 64});
    ASSERT_NE(image, nullptr);
    const int expected[8] = {3, 2, 1, 0, 0, 1, 2, 3};
    // Cells are 8 pixels wide, so the samples hit their middles; y grows upwards, which puts the
    // top row at y = 60.
    for (int column = 0; column < 8; ++column)
        EXPECT_EQ(image->pixelAt(column * 8 + 4, 60), quantised(identiconColor(expected[column]))) << column;
    // Missing key bits are zero: every other row is white.
    EXPECT_EQ(image->pixelAt(4, 4), quantised(identiconColor(0)));
    EXPECT_EQ(quantised(identiconColor(1)), quantised(plat::Color::rgb255(0xD5, 0xE6, 0xF3)));
    EXPECT_EQ(quantised(identiconColor(2)), quantised(plat::Color::rgb255(0x2D, 0x57, 0x75)));
}

TEST(Identicon, CellSideComesFromTheWidthOnly) {
    std::string key(16, char(0xFF));  // colour 3 everywhere
    // A width of 70 gives cells of 8, not 8.75, so the grid ends at 64 and leaves a strip of 6.
    auto wide = SVIdenticonImage(key, {70, 70});
    EXPECT_EQ(wide->pixelAt(63, 63), quantised(identiconColor(3)));
    EXPECT_EQ(wide->pixelAt(65, 10).alpha, 0) << "the strip beyond the grid stays unpainted";
    // The grid sits at the bottom: with the width at 64 it stays 64 high, and the rows above it
    // are clear.
    auto tall = SVIdenticonImage(key, {64, 100});
    EXPECT_EQ(tall->size(), (plat::Size{64, 100}));
    EXPECT_EQ(tall->pixelAt(10, 63), quantised(identiconColor(3)));
    EXPECT_EQ(tall->pixelAt(10, 70).alpha, 0);
}

TEST(Identicon, GetBitsReadsLittleEndianWordsAndStopsAtTheEnd) {
    const uint8_t bytes[] = {0x1B, 0xE4, 0xFF, 0x01};
    EXPECT_EQ(get_bits(bytes, 4, 0, 2), 3);
    EXPECT_EQ(get_bits(bytes, 4, 6, 2), 0);
    EXPECT_EQ(get_bits(bytes, 4, 8, 8), 0xE4);
    EXPECT_EQ(get_bits(bytes, 4, 4, 8), 0x41);  // high half of 0x1B, low half of 0xE4
    EXPECT_EQ(get_bits(bytes, 4, 0, 32), int32_t(0x01FFE41B));
    // Starts at the top two bits of the last byte, 0x01, which are zero, and runs six bits past
    // the end.
    EXPECT_EQ(get_bits(bytes, 4, 30, 8), 0) << "bytes past the buffer read as zero";
}

// The rule picks the function; a is its bound, or the minimum for "minmax", where b is the
// maximum. The other rules ignore b.
struct SizeCase {
    const char* rule;
    plat::Size in;
    float a, b;
    plat::Size out;
};

TEST(SizeRules, FitFillAndBoundsFollowSinglePrecisionCeilings) {
    // The ceilings make some results look one off. For 3000 by 2000 with 250, exact arithmetic
    // gives 250 and 166.67, but a ratio rounded to single precision can land a hair high, and 250
    // then becomes 251. Do not tidy these numbers. Proportions are not kept in every row either:
    // "minmax" turns 2000 by 100 into 400 by 50.
    const SizeCase cases[] = {
        {"strongsize", {3000, 2000}, 250, 0, {251, 167}},
        {"strongsize", {1000, 500}, 320, 0, {320, 160}},
        {"strongsize", {200, 100}, 320, 0, {200, 100}},
        {"strongsize", {100, 1000}, 250, 0, {25, 250}},
        {"maxcorner", {50, 30}, 300, 0, {300, 300}},
        {"maxcorner", {30, 400}, 250, 0, {57, 250}},
        {"maxcorner", {90, 90}, 200, 0, {201, 200}},
        {"maxcorner", {90, 90}, 250, 0, {250, 250}},
        {"maxcorner", {400, 100}, 200, 0, {200, 50}},
        {"minmax", {2000, 100}, 50, 400, {400, 50}},
        {"minmax", {30, 20}, 50, 400, {74, 50}},
        {"minmax", {800, 600}, 100, 250, {250, 188}},
        {"minmax", {120, 120}, 50, 400, {120, 120}},
        {"minmax", {0, 40}, 50, 400, {0, 50}},
    };
    for (const auto& c : cases) {
        // Any name other than the first two runs as "minmax", so a misspelt rule in the table
        // would test the wrong function.
        plat::Size got = std::string(c.rule) == "strongsize" ? strongsize(c.in, c.a)
                         : std::string(c.rule) == "maxcorner" ? resizeToMaxCorner(c.in, c.a)
                                                              : strongsizeWithMinMax(c.in, c.a, c.b);
        EXPECT_EQ(got, c.out) << c.rule << " " << c.in.width << "x" << c.in.height << " -> " << got.width << "x"
                              << got.height;
    }
}

TEST(SizeRules, ZeroBoundLogsAndGivesZeroSides) {
    plat::log::Capture capture;
    plat::Size got = strongsizeWithMinMax({100, 80}, 0, 0);
    EXPECT_EQ(got, (plat::Size{0, 0}));
    EXPECT_TRUE(capture.contains("strongsizeWithMinMax"));
}

// A source whose columns are coloured by x, so a crop's offset shows.
plat::ImagePtr columns(int width, int height) {
    auto image = plat::Image::make({double(width), double(height)});
    plat::GraphicsContext context(*image);
    // Red holds the low byte of x and green the high byte, so column 301 would be red 45, green 1.
    for (int x = 0; x < width; ++x)
        context.fillRect(plat::Rect(x, 0, 1, height), plat::Color::rgb255(x % 256, x / 256, 0));
    return image;
}

TEST(CropCenter, TakesTheCentredSquareRoundedUp) {
    auto crop = cropCenterWithSize(columns(301, 200), {200, 200});
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->size(), (plat::Size{200, 200}));
    // The spare width is 101, so the crop starts at 50.5 rounded up, column 51, and its last
    // column is 51 + 199 = 250. Both are below 256, so red alone identifies them.
    EXPECT_EQ(std::lround(crop->pixelAt(0, 100).red * 255), 51);
    EXPECT_EQ(std::lround(crop->pixelAt(199, 100).red * 255), 250);
    EXPECT_EQ(cropCenterWithSize(nullptr, {10, 10}), nullptr);
}

TEST(CompressImage, GivesJpegBytesOrNothing) {
    auto source = columns(40, 30);
    auto jpeg = compressImage(source->pngData(), 0.7f);
    ASSERT_TRUE(jpeg.has_value());
    ASSERT_GT(jpeg->size(), 3u);
    // JPEG data opens with FF D8 and the FF of the next marker. The casts matter because a plain
    // char may be signed and 0xFF would then compare as -1.
    EXPECT_EQ(static_cast<unsigned char>((*jpeg)[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>((*jpeg)[1]), 0xD8);
    EXPECT_EQ(static_cast<unsigned char>((*jpeg)[2]), 0xFF);
    auto decoded = plat::Image::fromData(*jpeg);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->pixelWidth(), 40);
    EXPECT_LT(compressImage(source->pngData(), 0.1f)->size(), compressImage(source->pngData(), 0.9f)->size());
    EXPECT_FALSE(compressImage("not an image", 0.5f).has_value());
    EXPECT_FALSE(compressImage("", 0.5f).has_value());
}

TEST(RoundCorners, ClipsAOnePointStripOnTheLeftAndBottom) {
    auto source = plat::Image::filled({20, 10}, plat::Color::pureRed());
    // Even with zero radii, column 0 and row 0 come out clear, while the pixel at (1, 1) and the
    // far corner keep their colour.
    auto rounded = ImageUtils::roundCorners(source, {0, 0});
    ASSERT_NE(rounded, nullptr);
    EXPECT_EQ(rounded->size(), source->size());
    EXPECT_EQ(rounded->pixelAt(0, 5).alpha, 0);
    EXPECT_EQ(rounded->pixelAt(10, 0).alpha, 0);
    EXPECT_EQ(rounded->pixelAt(19, 9), plat::Color::pureRed());
    EXPECT_EQ(rounded->pixelAt(1, 1), plat::Color::pureRed());
    auto corners = ImageUtils::roundCorners(plat::Image::filled({40, 40}, plat::Color::pureRed()), {10, 10});
    EXPECT_EQ(corners->pixelAt(39, 39).alpha, 0) << "a rounded corner is cut away";
    EXPECT_EQ(ImageUtils::roundCorners(nullptr, {3, 3}), nullptr);
}

TEST(Resize, InvalidImagesLogAndBoundsApplyWidthFirst) {
    plat::log::Capture capture;
    EXPECT_EQ(ImageUtils::imageResize(std::make_shared<plat::Image>(), {10, 10}), nullptr);
    EXPECT_TRUE(capture.contains("Invalid Image"));

    auto small = plat::Image::filled({30, 20}, plat::Color::pureBlue());
    auto same = strongResize(small, 100);
    // The source is still held here, so differing addresses do prove two separate images.
    EXPECT_NE(same.get(), small.get()) << "a copy, not the source";
    EXPECT_EQ(same->size(), small->size());
    auto big = strongResize(plat::Image::filled({400, 100}, plat::Color::pureBlue()), 200);
    EXPECT_EQ(big->size(), (plat::Size{200, 50}));
    auto tall = strongResize(plat::Image::filled({100, 800}, plat::Color::pureBlue()), 200);
    // The width of 100 is within the bound, but the height is not: 200 / 800 gives a factor of
    // 0.25, hence 25 by 200.
    EXPECT_EQ(tall->size(), (plat::Size{25, 200}));
}

}  // namespace
}  // namespace lumoro
