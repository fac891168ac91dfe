// Pictures loaded from files: a small one is premultiplied on the calling
// thread, a large one by Qt's converter; both must give the same pixels.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/PixelImages.h"

namespace {

namespace fs = std::filesystem;

// Rows of premultiplied BGRA: alpha and colour vary with the place; opaque
// pictures keep alpha 255.
std::vector<uint8_t> pattern(int width, int height, bool opaque) {
    std::vector<uint8_t> bytes(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &bytes[(size_t(y) * width + x) * 4];
            const int alpha = opaque ? 255 : (x * 7 + y * 13) % 256;
            p[0] = uint8_t(alpha * (x % 5) / 4);
            p[1] = uint8_t(alpha * (y % 3) / 2);
            p[2] = uint8_t(alpha * ((x + y) % 7) / 6);
            p[3] = uint8_t(alpha);
        }
    return bytes;
}

TEST(ImageFile, SmallAndLargePicturesLoadToTheSamePremultipliedPixels) {
    const fs::path folder = fs::temp_directory_path() / ("lumoro-image-file-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // 1100 x 1000 is past the million pixels converted on the calling
    // thread; its left 1000 x 1000 is within them.
    const int largeWidth = 1100, smallWidth = 1000, height = 1000;
    for (bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "opaque" : "translucent");
        const std::vector<uint8_t> bytes = pattern(largeWidth, height, opaque);
        auto large = plat::imageFromPremultipliedBgra(bytes.data(), largeWidth, height, largeWidth * 4);
        auto small = plat::imageFromPremultipliedBgra(bytes.data(), smallWidth, height, largeWidth * 4);
        ASSERT_NE(large, nullptr);
        ASSERT_NE(small, nullptr);
        ASSERT_TRUE(large->writePNG(folder / "large.png"));
        ASSERT_TRUE(small->writePNG(folder / "small.png"));

        auto largeLoaded = plat::Image::fromFile(folder / "large.png");
        auto smallLoaded = plat::Image::fromFile(folder / "small.png");
        ASSERT_NE(largeLoaded, nullptr);
        ASSERT_NE(smallLoaded, nullptr);
        const plat::PremultipliedBgra largePixels = plat::premultipliedBgraOf(*largeLoaded);
        const plat::PremultipliedBgra smallPixels = plat::premultipliedBgraOf(*smallLoaded);
        ASSERT_EQ(largePixels.width, largeWidth);
        ASSERT_EQ(smallPixels.width, smallWidth);
        ASSERT_EQ(smallPixels.height, height);
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < smallWidth * 4; ++x)
                if (smallPixels.bytes[size_t(y) * smallPixels.stride + x] !=
                    largePixels.bytes[size_t(y) * largePixels.stride + x])
                    ++differing;
        EXPECT_EQ(differing, 0);
    }
    fs::remove_all(folder);
}

}  // namespace
