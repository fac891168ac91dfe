// Images from raw display pixels and their JPEG data.

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/PixelImages.h"

namespace {

// Makes a buffer of one opaque colour in B, G, R, A byte order. Each row is followed by padding
// bytes left at 0. With alpha 0xFF, premultiplied and plain colour values are the same.
std::vector<uint8_t> bgra(int width, int height, uint8_t b, uint8_t g, uint8_t r, int padding = 0) {
    std::vector<uint8_t> pixels(size_t(width * 4 + padding) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[size_t(y) * (width * 4 + padding) + size_t(x) * 4];
            p[0] = b;
            p[1] = g;
            p[2] = r;
            p[3] = 0xFF;
        }
    return pixels;
}

}  // namespace

TEST(PixelImages, RowsWithPaddingBecomeAnImageOfTheirSizeAndColour) {
    // A row has 33 * 4 = 132 pixel bytes and 8 of padding, so the stride is 140.
    const std::vector<uint8_t> pixels = bgra(33, 17, 0x10, 0x90, 0xF0, 8);
    plat::ImagePtr image = plat::imageFromPremultipliedBgra(pixels.data(), 33, 17, 33 * 4 + 8);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 33);
    EXPECT_EQ(image->pixelHeight(), 17);
    // The last pixel of the last row: its bytes start at 16 * 140 + 32 * 4 = 2368 in a buffer of
    // 2380.
    const plat::Color c = image->pixelFromTop(32, 16);
    EXPECT_NEAR(c.red, 0xF0 / 255.0, 0.01);
    EXPECT_NEAR(c.green, 0x90 / 255.0, 0.01);
    EXPECT_NEAR(c.blue, 0x10 / 255.0, 0.01);

    const std::string jpeg = plat::jpegData(*image, 0.5);
    ASSERT_GT(jpeg.size(), 2u);
    // JPEG data starts with the bytes FF D8. After decoding only the size is compared, since the
    // compression is lossy.
    EXPECT_EQ(jpeg.substr(0, 2), std::string("\xFF\xD8", 2));
    plat::ImagePtr back = plat::Image::fromData(jpeg);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 33);
    EXPECT_EQ(back->pixelHeight(), 17);
}

TEST(PixelImages, MissingOrShortBuffersGiveNoImage) {
    const std::vector<uint8_t> pixels = bgra(4, 4, 1, 2, 3);
    EXPECT_FALSE(plat::imageFromPremultipliedBgra(nullptr, 4, 4, 16));
    EXPECT_FALSE(plat::imageFromPremultipliedBgra(pixels.data(), 0, 4, 16));
    EXPECT_FALSE(plat::imageFromPremultipliedBgra(pixels.data(), 4, -1, 16));
    EXPECT_FALSE(plat::imageFromPremultipliedBgra(pixels.data(), 4, 4, 15)) << "a stride shorter than a row";
    EXPECT_TRUE(plat::jpegData(plat::Image(), 0.5).empty());
}

TEST(PixelImages, AnImageGivesBackItsOwnPixelsAtItsScale) {
    std::vector<uint8_t> pixels = bgra(33, 17, 0x10, 0x90, 0xF0, 8);
    // Byte 21 is the green value of pixel 5. The odd pixel sits in the top row and off centre, so
    // flipped or mirrored rows would fail the comparison.
    pixels[4 * 5 + 1] = 0x20;  // one pixel of another colour, the sixth of the top row
    plat::ImagePtr image = plat::imageFromPremultipliedBgra(pixels.data(), 33, 17, 33 * 4 + 8, 2.0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2.0);
    // Sizes are in points: 33 pixels at scale 2 make 16.5.
    EXPECT_EQ(image->size().width, 16.5);
    EXPECT_EQ(image->size().height, 8.5);

    const plat::PremultipliedBgra back = plat::premultipliedBgraOf(*image);
    ASSERT_EQ(back.width, 33);
    ASSERT_EQ(back.height, 17);
    ASSERT_GE(back.stride, 33 * 4);
    // Each side is indexed with its own stride, as the returned one may differ from 140. Only the
    // 132 pixel bytes of a row are compared, not the padding.
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33 * 4; ++x)
            ASSERT_EQ(back.bytes[size_t(y) * back.stride + x], pixels[size_t(y) * (33 * 4 + 8) + x]) << x << "," << y;
    EXPECT_TRUE(plat::premultipliedBgraOf(plat::Image()).empty());
}
