// The local display: pictures fitted into the 1920 x 1080 canvas, the colour
// boxes drawn over it, the pause switch, and the report of a silent stream.

#include <gtest/gtest.h>
#include <libyuv.h>

#include <array>
#include <cstring>

#include "EngineTestSupport.h"
#include "sipengine/engine/CameraViewer.h"
#include "sipengine/engine/VideoDevices.h"
#include "sipengine/engine/VideoEngineLink.h"
#include "videoengine/ColorBoxes.h"
#include "videoengine/ComposedPicture.h"
#include "videoengine/DisplayRenderer.h"
#include "videoengine/LayoutState.h"
#include "videoengine/PictureSwitches.h"
#include "videoengine/SilenceWatch.h"
#include "videoengine/VideoEngine.h"

using namespace enginetest;
using namespace lumoro::videoengine;

namespace {

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetEngineGlobals();
        display.setSink([this](const I420Picture& canvas) {
            shown.assign(canvas.data, canvas.data + I420Picture::bytes(canvas.width, canvas.height));
            ++puts;
        });
    }
    void TearDown() override { resetEngineGlobals(); }
    uint8_t luma(int x, int y) const { return shown[size_t(y) * kCanvasWidth + size_t(x)]; }
    uint8_t chromaU(int x, int y) const
    {
        return shown[size_t(kCanvasWidth) * kCanvasHeight + size_t(y / 2) * (kCanvasWidth / 2) + size_t(x / 2)];
    }
    DisplayRenderer display;
    std::vector<uint8_t> shown;
    int puts = 0;
};

TEST_F(DisplayTest, PicturesAreFittedIntoTheCanvasKeepingTheirShape)
{
    struct Case {
        int w, h;
        TileRect want;
    };
    for (const Case& c : {Case{640, 480, {240, 0, 1440, 1080}}, Case{1280, 720, {0, 0, 1920, 1080}},
                          Case{1920, 1080, {0, 0, 1920, 1080}}, Case{1280, 480, {0, 180, 1920, 720}}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const TileRect r = fittedRect(c.w, c.h);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.width, c.want.width);
        EXPECT_EQ(r.height, c.want.height);
    }
    auto picture = solidPicture(640, 480, 150);
    ASSERT_TRUE(display.render({picture.data(), 640, 480}));
    EXPECT_EQ(luma(239, 540), 0);
    EXPECT_EQ(luma(240, 540), 150);
    EXPECT_EQ(luma(1679, 540), 150);
    EXPECT_EQ(luma(1680, 540), 0);
    EXPECT_EQ(display.lastSize(), std::make_pair(640, 480));
}

TEST_F(DisplayTest, AColourBoxIsAnEvenOutlineWithChromaOnEveryOtherRow)
{
    const ColorBoxRecord box{11, 5, 39, 40, 3};
    pjmedia_vid_set_draw_color_box(&box, 1);
    auto picture = solidPicture(1920, 1080, 100);
    ASSERT_TRUE(display.render({picture.data(), 1920, 1080}));
    const uint8_t blue = get_font_yuv_color(3).y;
    for (int row : {6, 7, 46, 47}) EXPECT_EQ(luma(30, row), blue) << "row " << row;
    for (int row : {5, 8, 45, 48}) EXPECT_EQ(luma(30, row), 100) << "row " << row;
    for (int col : {12, 13, 52, 53}) EXPECT_EQ(luma(col, 26), blue) << "column " << col;
    for (int col : {11, 14, 51, 54}) EXPECT_EQ(luma(col, 26), 100) << "column " << col;
    EXPECT_EQ(luma(53, 47), 100);  // the lower right corner stays notched
    EXPECT_EQ(chromaU(30, 6), get_font_yuv_color(3).u);
    EXPECT_EQ(chromaU(30, 46), get_font_yuv_color(3).u);
    // Forty boxes keep thirty; none is drawn outside the canvas.
    std::vector<ColorBoxRecord> many(40, ColorBoxRecord{1900, 1070, 400, 400, 1});
    pjmedia_vid_set_draw_color_box(many.data(), 40);
    EXPECT_EQ(ColorBoxes::shared().toDraw().size(), 30u);
    EXPECT_TRUE(display.render({picture.data(), 1920, 1080}));
}

// What the application reads through the SIP engine once the engine is
// installed: nothing before a picture is composed, then the last canvas in
// BGRA with the boxes the application set drawn at their places.
TEST_F(DisplayTest, TheEngineHandsTheLastComposedPictureAndDrawsTheApplicationsBoxes)
{
    VideoEngine::shared().install();
    ComposedPicture::shared().forget();
    uint8_t* pixels = reinterpret_cast<uint8_t*>(1);
    int width = -1, height = -1;
    EXPECT_EQ(lumoro::get_display_buf(&pixels, &width, &height, 0), 0);
    EXPECT_EQ(pixels, nullptr);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);

    auto picture = solidPicture(1280, 720, 180);
    ASSERT_TRUE(display.render({picture.data(), 1280, 720}));
    ASSERT_EQ(lumoro::get_display_buf(&pixels, &width, &height, 0), 0);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    auto bgra = [&](int x, int y) {
        const uint8_t* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const auto grey = bgra(960, 540);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(grey[c], 191, 6) << "channel " << c;  // luma 180, studio range
    EXPECT_EQ(grey[3], 255);

    // Two boxes, as the call screen hands its face records over: green and blue.
    std::array<lumoro::DrawBoxParam, 2> boxes{};
    boxes[0] = {100, 100, 200, 150, 2, 2, {}};
    boxes[1] = {1000, 600, 300, 200, 3, 2, {}};
    EXPECT_EQ(lumoro::set_draw_color_box(boxes.data(), 2), 1);
    ASSERT_TRUE(display.render({picture.data(), 1280, 720}));
    lumoro::get_display_buf(&pixels, &width, &height, 0);
    const auto green = bgra(200, 101);  // the first box's top edge
    EXPECT_GT(green[1], green[0] + 60);
    EXPECT_GT(green[1], green[2] + 60);
    const auto blue = bgra(1000, 700);  // the second box's left edge
    EXPECT_GT(blue[0], blue[1] + 60);
    EXPECT_GT(blue[0], blue[2] + 60);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(bgra(600, 400)[c], 191, 6) << "between the boxes";

    // No boxes: the next picture is plain again.
    lumoro::set_draw_color_box(nullptr, 0);
    ASSERT_TRUE(display.render({picture.data(), 1280, 720}));
    lumoro::get_display_buf(&pixels, &width, &height, 0);
    EXPECT_NEAR(bgra(200, 101)[1], 191, 6);
    VideoEngine::shared().uninstall();
    ComposedPicture::shared().forget();
}

// The installed engine answers the camera preview: whether a call's video
// shows the local camera (the preview then keeps a tile for it) and which
// of the two the call shows; uninstalled, the preview asks nothing.
TEST_F(DisplayTest, TheInstalledEngineTellsTheCameraPreviewAboutTheLocalCamera)
{
    VideoEngine::shared().install();
    const lumoro::ViewerVideoEngineLink link = lumoro::onvif_viewer_video_engine();
    ASSERT_TRUE(link.usesLocalCamera && link.displayLocalCameraOnly);
    for (int flag : {0, 1}) {
        pjmedia_vid_use_local_camera(flag);
        EXPECT_EQ(link.usesLocalCamera(3), flag == 1);
    }
    for (int value : {1, -1, 0}) {
        link.displayLocalCameraOnly(value);
        EXPECT_EQ(pjmedia_vid_get_display_local_camera_only(), value);
    }
    VideoEngine::shared().uninstall();
    EXPECT_FALSE(lumoro::onvif_viewer_video_engine().usesLocalCamera);
}

// The display draws each canvas over the buffer the kept picture handed back
// for the one before: pictures of other shapes and brightness, with and
// without boxes, in turn. Each canvas put shows only its own picture (its
// bars black, no box left over), and the kept picture is that canvas.
TEST_F(DisplayTest, EachCanvasIsDrawnWholeOverTheBufferItTakesBackAndIsTheOneKept)
{
    struct Case {
        int w, h;
        uint8_t luma;
        bool boxes;
    };
    const ColorBoxRecord box{900, 500, 120, 80, 2};
    ComposedPicture::shared().forget();
    for (const Case& c : {Case{1280, 720, 200, true}, Case{640, 480, 90, false}, Case{1920, 1080, 40, true},
                          Case{480, 640, 170, false}, Case{1280, 480, 120, true}, Case{1280, 720, 60, false}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ColorBoxes::shared().set(c.boxes ? &box : nullptr, c.boxes ? 1 : 0);
        auto picture = solidPicture(c.w, c.h, c.luma);
        ASSERT_TRUE(display.render({picture.data(), c.w, c.h}));
        TileRect r = fittedRect(c.w, c.h);
        r.width &= ~1, r.height &= ~1, r.x &= ~1, r.y &= ~1;
        EXPECT_EQ(luma(r.x + r.width / 2, r.y + r.height / 4), c.luma);
        const bool barsLeftAndRight = r.x > 0, barsAboveAndBelow = r.y > 0;
        if (barsLeftAndRight) {
            EXPECT_EQ(luma(r.x - 1, 540), 0);
            EXPECT_EQ(luma(r.x + r.width, 540), 0);
            EXPECT_EQ(chromaU(r.x - 2, 540), 128);
        }
        if (barsAboveAndBelow) {
            EXPECT_EQ(luma(960, r.y - 1), 0);
            EXPECT_EQ(luma(960, r.y + r.height), 0);
        }
        const bool boxEdge = luma(960, 500) != c.luma;
        EXPECT_EQ(boxEdge, c.boxes);

        const lumoro::DisplayBuffer kept = ComposedPicture::shared().bgra();
        ASSERT_EQ(kept.width, kCanvasWidth);
        ASSERT_EQ(kept.height, kCanvasHeight);
        std::vector<uint8_t> expected(size_t(kCanvasWidth) * kCanvasHeight * 4);
        const uint8_t* y = shown.data();
        const uint8_t* u = y + size_t(kCanvasWidth) * kCanvasHeight;
        const uint8_t* v = u + size_t(kCanvasWidth / 2) * (kCanvasHeight / 2);
        libyuv::I420ToARGB(y, kCanvasWidth, u, kCanvasWidth / 2, v, kCanvasWidth / 2, expected.data(), 4 * kCanvasWidth,
                           kCanvasWidth, kCanvasHeight);
        EXPECT_EQ(std::memcmp(kept.pixels, expected.data(), expected.size()), 0);
    }
    EXPECT_EQ(puts, 6);
    ColorBoxes::shared().set(nullptr, 0);
    ComposedPicture::shared().forget();
}

TEST_F(DisplayTest, NothingIsPutWhilePausedOrForATinyPicture)
{
    auto picture = solidPicture(1280, 720, 90);
    pjmedia_vid_set_pause_display_video(1);
    EXPECT_FALSE(display.render({picture.data(), 1280, 720}));
    EXPECT_EQ(puts, 0);
    pjmedia_vid_set_pause_display_video(0);
    EXPECT_TRUE(display.render({picture.data(), 1280, 720}));
    EXPECT_FALSE(display.render({picture.data(), 8, 720}));
    auto huge = solidPicture(2560, 1440, 90);
    EXPECT_FALSE(display.render({huge.data(), 2560, 1440}));  // refused by the scaler, logged
    EXPECT_EQ(puts, 1);
}

TEST(SilenceWatchTest, ASilentStreamIsReportedOncePerPeriod)
{
    std::vector<std::pair<int, int>> reports;
    auto report = [&](int callId, int seconds) { reports.emplace_back(callId, seconds); };
    SilenceWatch watch(0);
    for (int64_t now = 0; now <= 65000; now += 500) watch.check(now, 7, report);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], std::make_pair(7, 30));  // first check after 30,000 ms
    EXPECT_EQ(reports[1], std::make_pair(7, 30));
    watch.packetArrived(70000);
    EXPECT_FALSE(watch.check(90000, 7, report));
}

}  // namespace
