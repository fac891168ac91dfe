// Pictures loaded from files: a small one is premultiplied on the calling
// thread, a large one by Qt's converter; both must give the same pixels. A
// file is read by its content whatever its name says; one that holds no
// picture gives none.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/PixelImages.h"

namespace {

namespace fs = std::filesystem;

// Rows of premultiplied BGRA: alpha and colour vary with the place; opaque
// pictures keep alpha 255.
std::vector<uint8_t> pattern(int width, int height, bool opaque) {
    // The cast comes first so that the whole product is computed in size_t and not in int.
    std::vector<uint8_t> bytes(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &bytes[(size_t(y) * width + x) * 4];
            // The remainder keeps alpha within 0 to 255, and each colour below is alpha times a
            // fraction of at most 1, so no colour exceeds its alpha, as premultiplied pixels
            // require. At x = 36, y = 1, alpha is 265 % 256 = 9 and the three colours are 2, 4 and
            // 3.
            const int alpha = opaque ? 255 : (x * 7 + y * 13) % 256;
            p[0] = uint8_t(alpha * (x % 5) / 4);
            p[1] = uint8_t(alpha * (y % 3) / 2);
            p[2] = uint8_t(alpha * ((x + y) % 7) / 6);
            p[3] = uint8_t(alpha);
        }
    return bytes;
}

TEST(ImageFile, SmallAndLargePicturesLoadToTheSamePremultipliedPixels) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("lumoro-image-file-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // 1100 x 1000 is past the million pixels converted on the calling
    // thread; its left 1000 x 1000 is within them.
    const int largeWidth = 1100, smallWidth = 1000, height = 1000;
    for (bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "opaque" : "translucent");
        const std::vector<uint8_t> bytes = pattern(largeWidth, height, opaque);
        auto large = plat::imageFromPremultipliedBgra(bytes.data(), largeWidth, height, largeWidth * 4);
        // Same bytes and same row stride as the large picture, but fewer pixels taken from each
        // row: the small picture is the left part of the large one.
        auto small = plat::imageFromPremultipliedBgra(bytes.data(), smallWidth, height, largeWidth * 4);
        ASSERT_NE(large, nullptr);
        ASSERT_NE(small, nullptr);
        ASSERT_TRUE(large->writePNG(folder / "large.png"));
        ASSERT_TRUE(small->writePNG(folder / "small.png"));

        // PNG stores colours that are not premultiplied, so translucent pixels can be rounded on
        // the way out and back. The two loaded pictures are therefore compared with each other,
        // not with the bytes they were made from.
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
        // Only the columns both pictures have are compared, and each row is found with its own
        // picture's stride, since the widths differ. Counting gives one number on failure where an
        // expectation per byte could report up to 4,000,000.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < smallWidth * 4; ++x)
                if (smallPixels.bytes[size_t(y) * smallPixels.stride + x] !=
                    largePixels.bytes[size_t(y) * largePixels.stride + x])
                    ++differing;
        EXPECT_EQ(differing, 0);
    }
    fs::remove_all(folder);
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, which
// the caller must check for.
std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ImageFile, AFileIsReadByItsContentWhateverItsNameAndOneWithoutAPictureGivesNone) {
    const fs::path folder = fs::temp_directory_path() / ("lumoro-image-names-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string jpeg = fileBytes(PLATFORM_UI_SAMPLE_JPEG);
    ASSERT_FALSE(jpeg.empty());
    const std::vector<uint8_t> pixels = pattern(40, 30, true);
    const std::string png = plat::imageFromPremultipliedBgra(pixels.data(), 40, 30, 40 * 4)->pngData();
    struct Case {
        const char* name;
        std::string content;
        double width;  // 0: no picture
    };
    // The widths tell the pictures apart: 800 can only come from the JPEG and 40 from the PNG, so
    // "photo.png" loading at 800 shows that the content decided. "cut.jpg" begins as a JPEG does
    // but stops after 20 bytes.
    const Case cases[] = {
        {"photo.jpg", jpeg, 800},       {"photo.png", jpeg, 800},         {"PHOTO.JPG", jpeg, 800},
        {"picture.jpg", png, 40},       {"picture", png, 40},             {"picture.png", png, 40},
        {"cut.jpg", jpeg.substr(0, 20), 0}, {"words.png", "not a picture", 0}, {"empty.jpg", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream is closed at the end of this statement, so the whole content is in
        // the file before it is loaded.
        std::ofstream(folder / c.name, std::ios::binary) << c.content;
        auto loaded = plat::Image::fromFile(folder / c.name);
        if (c.width == 0) {
            // Content without a picture may give either null or an invalid image; the missing file
            // further down must give null.
            EXPECT_TRUE(!loaded || !loaded->isValid());
            continue;
        }
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->size().width, c.width);
    }
    EXPECT_EQ(plat::Image::fromFile(folder / "missing.jpg"), nullptr);
    fs::remove_all(folder);
}

}  // namespace
