// GIF decoding: frames and delays come from a real file made by ImageMagick,
// frames are decoded only when asked for, and damaged files give no frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/AnimatedImage.h"
#include "testsupport/TestEnvironment.h"

using namespace plat;

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Three 8 x 8 frames, red, green and blue, with the delays given in
// hundredths of a second, looping `loop` times (0 = for ever).
std::filesystem::path makeGif(const testsupport::TempDir& dir, const std::string& name, int d0, int d1, int d2,
                              int loop = 0) {
    auto path = dir / name;
    std::string command = "convert -size 8x8 -delay " + std::to_string(d0) + " xc:red -delay " + std::to_string(d1) +
                          " xc:lime -delay " + std::to_string(d2) + " xc:blue -loop " + std::to_string(loop) + " '" +
                          path.string() + "'";
    auto result = testsupport::runCommand(command);
    EXPECT_EQ(result.status, 0) << result.output;
    return path;
}

class AnimatedImageTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(AnimatedImageTest, ListsFramesAndDelaysWithoutDecodingAndDecodesOnDemand) {
    auto image = AnimatedImage::fromFile(makeGif(dir, "three.gif", 10, 20, 30));
    ASSERT_EQ(image->frameCount(), 3u);
    EXPECT_EQ(image->delays(), (std::vector<double>{0.1, 0.2, 0.3}));
    EXPECT_EQ(image->size(), (Size{8, 8}));
    EXPECT_EQ(image->decodeCount(), 0u);

    auto red = image->frameAtIndex(0);
    ASSERT_TRUE(red);
    EXPECT_EQ(image->decodeCount(), 1u);
    EXPECT_EQ(red->pixelAt(4, 4).red, 1.0);
    EXPECT_EQ(image->frameAtIndex(0), red) << "the frame decoded last is kept";
    EXPECT_EQ(image->decodeCount(), 1u);

    auto blue = image->frameAtIndex(2);
    ASSERT_TRUE(blue);
    EXPECT_EQ(blue->pixelAt(4, 4).blue, 1.0);
    EXPECT_EQ(blue->pixelAt(4, 4).red, 0.0);
    EXPECT_EQ(image->decodeCount(), 3u);

    // Going back to the start decodes again from the first frame.
    auto again = image->frameAtIndex(1);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pixelAt(4, 4).green, 1.0);
    EXPECT_EQ(image->decodeCount(), 5u);
    EXPECT_FALSE(image->frameAtIndex(3));
}

TEST_F(AnimatedImageTest, ZeroDelaysBecomeTheMinimumAndTheLoopCountIsRead) {
    auto image = AnimatedImage::fromFile(makeGif(dir, "fast.gif", 0, 5, 0, 3));
    ASSERT_EQ(image->frameCount(), 3u);
    EXPECT_EQ(image->delays(), (std::vector<double>{AnimatedImage::kMinimumFrameDelay, 0.05,
                                                    AnimatedImage::kMinimumFrameDelay}));
    // ImageMagick writes "-loop 3" as two repetitions after the first play.
    EXPECT_EQ(image->loopCount(), 2u);
    EXPECT_EQ(AnimatedImage::fromFile(makeGif(dir, "forever.gif", 1, 1, 1))->loopCount(), 0u);
}

TEST_F(AnimatedImageTest, DamagedOrForeignDataGivesNoFrames) {
    std::string good = readFile(makeGif(dir, "good.gif", 10, 10, 10));
    ASSERT_GT(good.size(), 40u);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"garbage", std::string(500, '\x5a')},
        {"header only", good.substr(0, 13)},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"cut before the last byte", good.substr(0, good.size() - 2)},
        {"a GIF header over garbage", "GIF89a" + std::string(200, '\xff')},
    };
    for (const auto& c : cases) {
        auto image = AnimatedImage::fromData(c.bytes);
        EXPECT_EQ(image->frameCount(), 0u) << c.name;
        EXPECT_FALSE(image->frameAtIndex(0)) << c.name;
        // A file is walked by its own reader: the same bytes give the same answer.
        const auto path = dir / "damaged.gif";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        auto fromFile = AnimatedImage::fromFile(path);
        EXPECT_EQ(fromFile->frameCount(), 0u) << c.name << " (file)";
        EXPECT_FALSE(fromFile->frameAtIndex(0)) << c.name << " (file)";
    }
    EXPECT_EQ(AnimatedImage::fromFile(dir / "missing.gif")->frameCount(), 0u);
}

TEST_F(AnimatedImageTest, AFileEndingCleanlyWithoutItsTrailerKeepsItsFrames) {
    std::string good = readFile(makeGif(dir, "trailer.gif", 10, 10, 10));
    ASSERT_EQ(good.back(), '\x3b');
    auto image = AnimatedImage::fromData(good.substr(0, good.size() - 1));
    EXPECT_EQ(image->frameCount(), 3u);
    EXPECT_TRUE(image->frameAtIndex(2));
    const auto path = dir / "no-trailer.gif";
    std::ofstream(path, std::ios::binary) << good.substr(0, good.size() - 1);
    auto fromFile = AnimatedImage::fromFile(path);
    EXPECT_EQ(fromFile->frameCount(), 3u);
    EXPECT_TRUE(fromFile->frameAtIndex(2));
}

// The frames of a file are read from it as they are decoded: a file removed
// after listing ends the animation instead of crashing or showing garbage.
TEST_F(AnimatedImageTest, AFileRemovedAfterListingEndsTheAnimation) {
    const auto path = makeGif(dir, "gone.gif", 10, 10, 10);
    auto image = AnimatedImage::fromFile(path);
    ASSERT_EQ(image->frameCount(), 3u);
    std::filesystem::remove(path);
    EXPECT_FALSE(image->frameAtIndex(0));
    EXPECT_EQ(image->frameCount(), 0u);
}
