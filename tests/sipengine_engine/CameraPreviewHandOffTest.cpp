// The running preview viewer fed with real H.264 units of flat cameras: the
// hand-off of the composed picture into a call (the window shrinks to 3 x 3
// and gets its saved size back, the local camera keeps tile 0), the
// auto-cycle through the cameras and the grid, and a silent camera shown
// alone giving way to the grid. The viewer's timers read a clock the test
// moves.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "sipengine/engine/CameraViewer.h"
#include "sipengine/video/H264Encoder.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;

namespace {

using testsupport::waitFor;

std::atomic<int64_t> handOffNow{10'000'000};
int64_t handOffClock() { return handOffNow.load(); }

constexpr int kCameraWidth = 320, kCameraHeight = 240;

// A camera whose every picture is a key picture of one flat grey.
class FlatCamera {
public:
    explicit FlatCamera(uint8_t luma) : picture_(video::VideoFrame::byteSize(kCameraWidth, kCameraHeight), 128)
    {
        std::fill_n(picture_.begin(), kCameraWidth * kCameraHeight, luma);
        video::H264EncoderSettings settings;
        settings.width = kCameraWidth;
        settings.height = kCameraHeight;
        std::string error;
        opened_ = encoder_.open(settings, error);
    }
    bool opened() const { return opened_; }
    std::vector<uint8_t> nextUnit()
    {
        std::vector<video::EncodedPicture> out;
        encoder_.encode(picture_.data(), pts_++, true, out);
        return out.empty() ? std::vector<uint8_t>() : out.front().annexB;
    }

private:
    std::vector<uint8_t> picture_;
    video::H264Encoder encoder_;
    bool opened_ = false;
    int64_t pts_ = 0;
};

// What the viewer handed to calls: the last picture of each call.
struct CallSink {
    std::mutex lock;
    std::map<int, std::vector<uint8_t>> pictures;
    std::vector<int> localOnlyValues;
    std::atomic<bool> callUsesLocalCamera{false};

    bool hasPicture(int callId)
    {
        std::lock_guard guard(lock);
        return pictures.count(callId) > 0;
    }
    std::vector<uint8_t> picture(int callId)
    {
        std::lock_guard guard(lock);
        return pictures[callId];
    }
};

class CameraPreviewHandOffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_onvif_viewer_clock(&handOffClock);
        ViewerVideoEngineLink link;
        link.usesLocalCamera = [this](int) { return sink.callUsesLocalCamera.load(); };
        link.displayLocalCameraOnly = [this](int value) {
            std::lock_guard guard(sink.lock);
            sink.localOnlyValues.push_back(value);
        };
        link.putPicture = [this](int callId, const uint8_t* picture, int length) {
            std::lock_guard guard(sink.lock);
            sink.pictures[callId].assign(picture, picture + length);
        };
        set_onvif_viewer_video_engine(std::move(link));
    }
    void TearDown() override
    {
        set_preview_monitoring_auto_style(0);
        stop_onvif_viewer();
        set_onvif_viewer_video_engine({});
        set_onvif_viewer_clock(nullptr);
    }

    // Starts the viewer on `count` flat cameras (luma 40 + 40 k) and lets its first units settle.
    void startCameras(int count)
    {
        for (int k = 0; k < count; ++k) {
            cameras.push_back(std::make_unique<FlatCamera>(uint8_t(40 + 40 * k)));
            ASSERT_TRUE(cameras.back()->opened());
        }
        ASSERT_NE(start_onvif_viewer(0, nullptr, 0, count), 0);
        onvif_preview_win_set_size(1408, 792);
        for (int settle = 0; settle < 50; ++settle) feed(settle % count, -2);
    }
    void feed(int camera, int callId)
    {
        const auto unit = cameras[size_t(camera)]->nextUnit();
        onvif_viewer_put_encoded_frame(unit.data(), int(unit.size()), camera, callId);
    }
    // Feeds every camera for `callId` until `done` holds (a picture a round).
    bool feedUntil(int callId, const std::function<bool()>& done)
    {
        return waitFor([&] {
            for (size_t k = 0; k < cameras.size(); ++k) feed(int(k), callId);
            return done();
        }, 15);
    }
    std::pair<int, int> windowSize()
    {
        int width = 0, height = 0;
        onvif_preview_win_get_size(&width, &height);
        return {width, height};
    }

    CallSink sink;
    std::vector<std::unique_ptr<FlatCamera>> cameras;
};

uint8_t lumaAt(const std::vector<uint8_t>& picture, int x, int y)
{
    return picture[size_t(y) * kViewerDisplayWidth + size_t(x)];
}

TEST_F(CameraPreviewHandOffTest, ACallGivenShrinksTheWindowAndItsSavedSizeComesBack)
{
    startCameras(2);
    ASSERT_TRUE(feedUntil(-2, [] { return onvif_viewer_compositions() > 0; }));
    EXPECT_EQ(windowSize(), std::make_pair(1408, 792));

    ASSERT_TRUE(feedUntil(7, [&] { return sink.hasPicture(7); })) << "no picture went into call 7";
    EXPECT_EQ(windowSize(), std::make_pair(3, 3));
    const auto handed = sink.picture(7);
    ASSERT_EQ(handed.size(), video::VideoFrame::byteSize(kViewerDisplayWidth, kViewerDisplayHeight));
    // The grid of two: a centred row, camera 0 on the left and camera 1 on the right.
    EXPECT_NEAR(lumaAt(handed, 480, 540), 40, 4);
    EXPECT_NEAR(lumaAt(handed, 1440, 540), 80, 4);
    EXPECT_EQ(lumaAt(handed, 480, 100), 0);
    // A size set meanwhile is kept for later: the window stays small.
    onvif_preview_win_set_size(1408, 792);
    EXPECT_EQ(windowSize(), std::make_pair(3, 3));

    const int64_t before = onvif_viewer_compositions();
    ASSERT_TRUE(feedUntil(-2, [&] { return windowSize() == std::make_pair(1408, 792); }));
    EXPECT_GT(onvif_viewer_compositions(), before);
}

TEST_F(CameraPreviewHandOffTest, TheLocalCameraKeepsTheFirstTileOfACallsGrid)
{
    sink.callUsesLocalCamera = true;
    startCameras(2);
    // Three tiles: the local camera's (left free for the video engine), then cameras 0 and 1.
    ASSERT_TRUE(feedUntil(3, [&] {
        const auto handed = sink.picture(3);
        return !handed.empty() && lumaAt(handed, 480, 810) > 60;
    }));
    const auto handed = sink.picture(3);
    EXPECT_EQ(lumaAt(handed, 480, 270), 0) << "tile 0 is the video engine's";
    EXPECT_NEAR(lumaAt(handed, 1440, 270), 40, 4);
    EXPECT_NEAR(lumaAt(handed, 480, 810), 80, 4);
    {
        std::lock_guard guard(sink.lock);
        ASSERT_FALSE(sink.localOnlyValues.empty());
        EXPECT_EQ(sink.localOnlyValues.back(), 0) << "the grid: not only the local camera";
    }
    // Place 0 alone is the local camera; place 2 is camera 1.
    set_onvif_preview_show_camera(0);
    ASSERT_TRUE(feedUntil(3, [&] {
        std::lock_guard guard(sink.lock);
        return sink.localOnlyValues.back() == 1;
    }));
    set_onvif_preview_show_camera(2);
    ASSERT_TRUE(feedUntil(3, [&] {
        const auto picture = sink.picture(3);
        return std::abs(int(lumaAt(picture, 100, 100)) - 80) <= 4 && std::abs(int(lumaAt(picture, 1800, 1000)) - 80) <= 4;
    })) << "camera 1 fills the picture";
}

TEST_F(CameraPreviewHandOffTest, TheAutoCycleStepsThroughTheCamerasAndTheGrid)
{
    startCameras(3);
    set_preview_monitoring_auto_style(21);
    std::vector<int> shown;
    for (int step = 0; step < 5; ++step) {
        const int before = get_onvif_preview_show_camera();
        handOffNow += 3999;
        // Not before the 4 s are over.
        EXPECT_EQ(get_onvif_preview_show_camera(), before);
        handOffNow += 2;
        ASSERT_TRUE(waitFor([&] { return get_onvif_preview_show_camera() != before; }, 15)) << "step " << step;
        shown.push_back(get_onvif_preview_show_camera());
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, -1, 0}));
    set_preview_monitoring_auto_style(0);
    handOffNow += 10'000;
    feed(0, -2);
    const int64_t compositions = onvif_viewer_compositions();
    ASSERT_TRUE(feedUntil(-2, [&] { return onvif_viewer_compositions() > compositions + 2; }));
    EXPECT_EQ(get_onvif_preview_show_camera(), 0) << "the cycle stopped";
}

TEST_F(CameraPreviewHandOffTest, ACameraSilentForFiftySecondsShownAloneGivesWayToTheGrid)
{
    startCameras(2);
    ASSERT_TRUE(feedUntil(-2, [] { return onvif_viewer_slot(0).pictures > 0 && onvif_viewer_slot(1).pictures > 0; }));
    set_onvif_preview_show_camera(1);
    EXPECT_EQ(get_onvif_preview_need_restart(), 0);
    // Camera 0 keeps sending; camera 1 falls silent.
    handOffNow += 50'000;
    feed(0, -2);
    handOffNow += 1;
    ASSERT_TRUE(waitFor([] { return get_onvif_preview_need_restart() == 1; }, 15));
    EXPECT_EQ(get_onvif_preview_show_camera(), -1);
    // A fresh start clears the flag.
    stop_onvif_viewer();
    ASSERT_NE(start_onvif_viewer(0, nullptr, 0, 2), 0);
    EXPECT_EQ(get_onvif_preview_need_restart(), 0);
}

}  // namespace
