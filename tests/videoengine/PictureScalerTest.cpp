// The picture scaler against libyuv's I420Scale with its box filter: the
// same pixels for the sizes the composition and the display use (larger,
// smaller by less or more than half, and the sizes handed to libyuv), from a tile
// of a larger picture into a tile of another, leaving every byte around the
// tile as it was.

#include <gtest/gtest.h>
#include <libyuv.h>

#include <cstdint>
#include <random>
#include <vector>

#include "videoengine/PictureScaler.h"

using namespace lumoro::videoengine;

namespace {

struct Sizes {
    int srcWidth, srcHeight, dstWidth, dstHeight;
};

// A plane of noise crossed by hard edges, the worst case for a filter's weights.
std::vector<uint8_t> plane(int stride, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> p(size_t(stride) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < stride; ++x) {
            const bool edge = (x / 7 + y / 5) % 3 == 0;
            p[size_t(y) * size_t(stride) + size_t(x)] = edge ? uint8_t(random() % 2 ? 255 : 0) : uint8_t(random());
        }
    }
    return p;
}

struct Scaled {
    std::vector<uint8_t> y, u, v;
};

// The source is the tile at (6, 4) of a picture 22 pixels wider and 8 taller;
// the destination the tile at (10, 6) of one 30 pixels wider and 12 taller,
// filled with 77 before.
template <typename Scale>
Scaled scaleTile(const Sizes& s, Scale scale)
{
    const int sStride = s.srcWidth + 22, sRows = s.srcHeight + 8;
    const int sc = (s.srcWidth + 1) / 2 + 11, scRows = (s.srcHeight + 1) / 2 + 4;
    const int dStride = s.dstWidth + 30, dRows = s.dstHeight + 12;
    const int dc = (s.dstWidth + 1) / 2 + 15, dcRows = (s.dstHeight + 1) / 2 + 6;
    const auto sy = plane(sStride, sRows, 1), su = plane(sc, scRows, 2), sv = plane(sc, scRows, 3);
    Scaled out{std::vector<uint8_t>(size_t(dStride) * size_t(dRows), 77),
               std::vector<uint8_t>(size_t(dc) * size_t(dcRows), 77),
               std::vector<uint8_t>(size_t(dc) * size_t(dcRows), 77)};
    scale(sy.data() + 4 * sStride + 6, sStride, su.data() + 2 * sc + 3, sc, sv.data() + 2 * sc + 3, sc, s.srcWidth,
          s.srcHeight, out.y.data() + 6 * dStride + 10, dStride, out.u.data() + 3 * dc + 5, dc,
          out.v.data() + 3 * dc + 5, dc, s.dstWidth, s.dstHeight);
    return out;
}

size_t firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return i;
    }
    return a.size();
}

}  // namespace

TEST(PictureScaler, EverySizeGivesLibyuvsBoxFilterPixelsAndTouchesNothingAroundTheTile)
{
    const std::vector<Sizes> cases = {
        {1280, 720, 1920, 1080},  // the composed picture into the display canvas
        {640, 360, 424, 238},     // a received picture into a tile of the grid of nine
        {1280, 720, 424, 238},    // the local picture into its tile: below half, averaged boxes
        {1920, 1080, 424, 238},
        {1280, 720, 256, 144},    // boxes of a whole five pixels
        {1280, 720, 320, 180},    // a quarter: libyuv's own
        {1280, 720, 480, 270},    // three eighths: libyuv's own
        {641, 361, 100, 57},
        {1000, 600, 7, 3},
        {1920, 1080, 212, 118},
        {640, 360, 1276, 718},    // a grid of four
        {1280, 720, 638, 358},
        {641, 361, 427, 241},     // odd sizes, odd chroma
        {853, 480, 1920, 1080},
        {320, 180, 1918, 1078},   // six times larger
        {1920, 1080, 1280, 720},  // two thirds
        {1920, 1080, 1440, 810},  // three quarters: libyuv's own
        {640, 480, 1280, 960},    // doubled: libyuv's own
        {1280, 720, 1282, 722},   // two pixels more
        {1280, 720, 1278, 718},   // two pixels less
        {1280, 720, 1920, 720},   // wider only: libyuv's own
        {176, 144, 1920, 1080},   // another shape
        {1920, 1088, 1280, 720},
        {16, 16, 24, 24},
        {30, 18, 17, 10},
    };
    for (const Sizes& s : cases) {
        const Scaled ours = scaleTile(s, scaleI420);
        const Scaled theirs = scaleTile(s, [](auto... a) { libyuv::I420Scale(a..., libyuv::kFilterBox); });
        const std::string size = std::to_string(s.srcWidth) + "x" + std::to_string(s.srcHeight) + " to " +
                                 std::to_string(s.dstWidth) + "x" + std::to_string(s.dstHeight);
        EXPECT_EQ(firstDifference(ours.y, theirs.y), ours.y.size()) << "luma, " << size;
        EXPECT_EQ(firstDifference(ours.u, theirs.u), ours.u.size()) << "U, " << size;
        EXPECT_EQ(firstDifference(ours.v, theirs.v), ours.v.size()) << "V, " << size;
    }
}
