// The preview's composition on flat pictures, read back from the display
// picture: the grid's places, the aspect-keeping fill with its cut, the
// scaler's bounds, the clicks' choice of camera and the zoom's limits.

#include <gtest/gtest.h>

#include <vector>

#include "sipengine/engine/CameraComposition.h"
#include "sipengine/engine/CameraViewer.h"

using namespace lumoro;

namespace {

struct Picture {
    int width, height;
    std::vector<uint8_t> bytes;
    Picture(int w, int h, uint8_t luma) : width(w), height(h), bytes(size_t(w) * h * 3 / 2, 128)
    {
        std::fill(bytes.begin(), bytes.begin() + size_t(w) * h, luma);
    }
    I420Planes planes()
    {
        uint8_t* y = bytes.data();
        uint8_t* u = y + size_t(width) * height;
        return {y, u, u + size_t(width / 2) * (height / 2), width, height};
    }
    uint8_t luma(int x, int y) const { return bytes[size_t(y) * width + x]; }
    void fillRows(int from, int to, uint8_t luma)
    {
        std::fill(bytes.begin() + size_t(from) * width, bytes.begin() + size_t(to) * width, luma);
    }
};

class CameraCompositionTest : public ::testing::Test {
protected:
    std::vector<uint8_t> scaled = std::vector<uint8_t>(3771900);
    std::vector<uint8_t> region = std::vector<uint8_t>(1459200);
    Picture display{kViewerDisplayWidth, kViewerDisplayHeight, 0};

    // Camera k's flat picture (luma 40 + 20 k) in its tile of the grid.
    void composeGrid(int cameras)
    {
        for (int k = 0; k < cameras; ++k) {
            Picture camera(640, 360, uint8_t(40 + 20 * k));
            ASSERT_EQ(I420ScaleKeepRatio2(camera.planes(), scaled.data(), region.data(), display.planes(),
                                          viewerGridTile(cameras, k, display.width, display.height), 1, 0, 0),
                      0);
        }
    }
    uint8_t at(int x, int y) const { return display.luma(x, y); }
};

TEST_F(CameraCompositionTest, TheGridPlacesEachCameraInItsTile)
{
    composeGrid(4);
    EXPECT_EQ(at(480, 270), 40);
    EXPECT_EQ(at(1440, 270), 60);
    EXPECT_EQ(at(480, 810), 80);
    EXPECT_EQ(at(1440, 810), 100);
}

TEST_F(CameraCompositionTest, TwoCamerasShareACentredRow)
{
    composeGrid(2);
    EXPECT_EQ(at(480, 269), 0) << "black above the row";
    EXPECT_EQ(at(480, 270), 40);
    EXPECT_EQ(at(1440, 809), 60);
    EXPECT_EQ(at(1440, 810), 0) << "black below the row";
}

TEST_F(CameraCompositionTest, FiveCamerasFillTwoCentredRowsOfThree)
{
    composeGrid(5);
    EXPECT_EQ(at(320, 179), 0);
    EXPECT_EQ(at(320, 180), 40);
    EXPECT_EQ(at(1600, 360), 80);
    EXPECT_EQ(at(320, 540), 100);
    EXPECT_EQ(at(960, 899), 120);
    EXPECT_EQ(at(1600, 700), 0) << "the last row's free place";
    EXPECT_EQ(at(320, 900), 0);
    const ViewerTile last = viewerGridTile(7, 6, 1920, 1080);
    EXPECT_EQ(last.y, 720);
    EXPECT_EQ(last.width, 640);
}

TEST_F(CameraCompositionTest, APictureFillsItsTileAndTheOverflowIsCut)
{
    const ViewerTile tile{0, 0, 960, 540};
    // 4:3 into 16:9: 960 x 720, 90 rows cut at the top (and the bottom).
    Picture fourThree(640, 480, 200);
    fourThree.fillRows(0, 80, 30);  // 120 rows once scaled
    int w = 0, h = 0;
    ASSERT_EQ(I420ScaleKeepRatio2(fourThree.planes(), scaled.data(), region.data(), display.planes(), tile, 1, 0, 0,
                                  &w, &h),
              0);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 720);
    EXPECT_EQ(at(100, 10), 30) << "scaled row 100";
    EXPECT_EQ(at(100, 40), 200) << "scaled row 130: past the band, so 90 rows were cut";
    // A wide picture: 1286 x 540, 163 columns cut at the left.
    Picture wide(1000, 420, 200);
    for (int row = 0; row < 420; ++row) std::fill_n(wide.bytes.begin() + size_t(row) * 1000, 150, uint8_t(30));
    ASSERT_EQ(I420ScaleKeepRatio2(wide.planes(), scaled.data(), region.data(), display.planes(), tile, 1, 0, 0, &w,
                                  &h),
              0);
    EXPECT_EQ(w, 1286);
    EXPECT_EQ(h, 540);
    EXPECT_EQ(at(10, 100), 30) << "scaled column 173";
    EXPECT_EQ(at(40, 100), 200) << "scaled column 203: past the band (193 columns)";
    // A narrow tall picture filling the whole display: scaled to 1920 x 34816 in principle, only the middle is made.
    Picture tall(60, 1088, 120);
    ASSERT_EQ(I420ScaleKeepRatio2(tall.planes(), scaled.data(), region.data(), display.planes(),
                                  ViewerTile{0, 0, 1920, 1080}, 1, 0, 0, &w, &h),
              0);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 34816);
    EXPECT_EQ(at(960, 540), 120);
    // Too small, and a tile that leaves the picture.
    Picture tiny(50, 50, 90);
    EXPECT_EQ(I420ScaleKeepRatio2(tiny.planes(), scaled.data(), region.data(), display.planes(), tile, 1, 0, 0), -1);
    EXPECT_EQ(I420ScaleKeepRatio2(wide.planes(), scaled.data(), region.data(), display.planes(),
                                  ViewerTile{1500, 0, 960, 540}, 1, 0, 0),
              -1);
}

TEST_F(CameraCompositionTest, AScaledPictureKeepsItsShadesAndStaysInsideItsTile)
{
    // Around the tile the display holds a mark the scaler must not touch.
    std::fill(display.bytes.begin(), display.bytes.begin() + size_t(display.width) * display.height, uint8_t(77));
    std::fill(display.bytes.begin() + size_t(display.width) * display.height, display.bytes.end(), uint8_t(99));
    // A camera whose luma rises by one every fifth column and whose blue difference by one every second row.
    Picture camera(1280, 720, 0);
    const I420Planes in = camera.planes();
    for (int row = 0; row < 720; ++row)
        for (int column = 0; column < 1280; ++column) in.y[size_t(row) * 1280 + size_t(column)] = uint8_t(column / 5);
    for (int row = 0; row < 360; ++row) std::fill_n(in.u + size_t(row) * 640, 640, uint8_t(row / 2));
    const ViewerTile tile{640, 360, 640, 360};
    ASSERT_EQ(I420ScaleKeepRatio2(camera.planes(), scaled.data(), region.data(), display.planes(), tile, 1, 0, 0), 0);
    for (int x : {0, 100, 320, 639}) {
        const int expected = (2 * x) / 5;  // two source columns to one
        EXPECT_NEAR(at(640 + x, 500), expected, 1) << "tile column " << x;
    }
    const I420Planes out = display.planes();
    const auto blueAt = [&](int x, int y) { return out.u[size_t(y) * 960 + size_t(x)]; };
    EXPECT_NEAR(blueAt(320 + 50, 180 + 100), 100, 1) << "chroma row 100 of the tile: source chroma row 200";
    EXPECT_EQ(at(639, 500), 77) << "left of the tile";
    EXPECT_EQ(at(1280, 500), 77) << "right of the tile";
    EXPECT_EQ(at(900, 359), 77) << "above the tile";
    EXPECT_EQ(at(900, 720), 77) << "below the tile";
    EXPECT_EQ(blueAt(319, 250), 99);
    EXPECT_EQ(blueAt(640, 250), 99);
    EXPECT_EQ(blueAt(450, 179), 99);
    EXPECT_EQ(blueAt(450, 360), 99);
    EXPECT_EQ(out.v[size_t(250) * 960 + 640], 99);
}

TEST_F(CameraCompositionTest, TheZoomShowsAQuarterFromItsLimitedOrigin)
{
    set_rtsp_scale_xy(2, 2000, 2000);
    int mode = 0, x = 0, y = 0;
    get_rtsp_scale(&mode, &x, &y);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(x, 960);
    EXPECT_EQ(y, 540);
    set_rtsp_scale_pos(2, 9);
    get_rtsp_scale(&mode, &x, &y);
    EXPECT_EQ(x, 960);
    EXPECT_EQ(y, 540);
    set_rtsp_scale_xy(7, 1, 1);  // refused
    get_rtsp_scale(&mode, &x, &y);
    EXPECT_EQ(mode, 2);
    // The bottom-right quarter of a camera whose right half is bright fills the display.
    Picture camera(1280, 720, 20);
    for (int row = 0; row < 720; ++row) std::fill_n(camera.bytes.begin() + size_t(row) * 1280 + 640, 640, uint8_t(220));
    ASSERT_EQ(I420ScaleKeepRatio2(camera.planes(), scaled.data(), region.data(), display.planes(),
                                  ViewerTile{0, 0, 1920, 1080}, 2, 960, 540),
              0);
    EXPECT_EQ(at(100, 100), 220);
    EXPECT_EQ(at(1800, 1000), 220);
    set_rtsp_scale_xy(1, 0, 0);
}

TEST_F(CameraCompositionTest, ClicksChooseTheCameraOfTheirPlace)
{
    struct Case {
        int tiles, shown, x, y, expected;
    } cases[] = {
        {9, -1, 704, 396, 4},     // the middle of a 3 x 3 window
        {9, 4, 10, 10, -1},       // a camera alone: back to the grid
        {3, -1, 1000, 700, -1},   // three cameras' free quarter: the grid stays
        {3, -1, 1000, 100, 1},
        {2, -1, 1000, 100, 1},
        {1, -1, 500, 500, -1},    // one camera: nothing
        {4, -1, 0, 100, -1},      // outside
        {4, 2, 1408, 100, 2},     // outside keeps what is shown
    };
    for (const auto& c : cases)
        EXPECT_EQ(viewerClickIndex(c.tiles, c.shown, 1408, 792, c.x, c.y), c.expected)
            << c.tiles << " tiles, click " << c.x << "," << c.y;
}

}  // namespace
