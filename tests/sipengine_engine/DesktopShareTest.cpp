// Desktop share's session rules on sessions made by hand, and the X11
// desktop capture that feeds it, under Xvfb.

#include <gtest/gtest.h>

#include <vector>

#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/DesktopShare.h"
#include "sipengine/video/DesktopCapture.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/Xvfb.h"

using namespace lumoro;

namespace {

class DesktopShareTest : public ::testing::Test {
protected:
    void TearDown() override { reset_all_sessions(); }

    // A session whose video is ready (window id 0) or not (-1).
    static CallSession* session(int callId, bool videoReady)
    {
        CallSession* s = start_session(callId);
        if (s) s->video_win_id = videoReady ? 0 : -1;
        return s;
    }
};

TEST_F(DesktopShareTest, ShareNamesItsCallAndNoOther)
{
    ASSERT_NE(session(40, true), nullptr);
    EXPECT_EQ(start_desktop_share(41), 0);
    EXPECT_EQ(get_desktop_share_state(40).sharing, 0) << "a share went to another call";
    EXPECT_EQ(get_desktop_share_state(40).bufferSize, 0);
}

TEST_F(DesktopShareTest, PicturesWaitForVideoAndSizeTheBuffer)
{
    CallSession* s = session(42, false);
    ASSERT_NE(s, nullptr);
    // Not ready: 0, but the flag stays set for later.
    EXPECT_EQ(start_desktop_share(42), 0);
    EXPECT_EQ(get_desktop_share_state(42).sharing, 1);
    std::vector<uint8_t> pixels(3000 * 2500 * 4, 0x40);
    EXPECT_EQ(set_desktop_image(42, 0, pixels.data(), 1920 * 4, 1920, 1080), 0);
    EXPECT_EQ(get_desktop_share_state(42).bufferSize, 0) << "a picture was taken before the video was ready";

    s->video_win_id = 0;
    EXPECT_EQ(start_desktop_share(42), 0);
    EXPECT_EQ(get_desktop_share_state(42).bufferSize, 24000000);
    set_desktop_image(42, 0, pixels.data(), 1920 * 4, 1920, 1080);
    EXPECT_EQ(get_desktop_share_state(42).bufferSize, 24000000);  // 8294400 bytes fit
    set_desktop_image(42, 2, pixels.data(), 3000 * 4, 3000, 2500);
    EXPECT_EQ(get_desktop_share_state(42).bufferSize, 36000000);

    // Stopping frees the buffer; stopping again is harmless; a picture then only sizes the buffer.
    EXPECT_EQ(stop_desktop_share(42), 0);
    EXPECT_EQ(get_desktop_share_state(42).bufferSize, 0);
    EXPECT_EQ(stop_desktop_share(42), 0);
    set_desktop_image(42, 0, pixels.data(), 1920 * 4, 1920, 1080);
    EXPECT_EQ(get_desktop_share_state(42).sharing, 0);
    EXPECT_EQ(get_desktop_share_state(42).bufferSize, 9953280);
    EXPECT_EQ(set_desktop_image(43, 0, pixels.data(), 4, 1, 1), 0);
}

TEST_F(DesktopShareTest, StoppingAfterTheVideoHasGoneEndsTheThreadAndFreesTheBuffer)
{
    CallSession* s = session(44, true);
    ASSERT_NE(s, nullptr);
    start_desktop_share(44);
    ASSERT_TRUE(get_desktop_share_state(44).threadRunning);
    ASSERT_EQ(get_desktop_share_state(44).bufferSize, 24000000);
    s->video_win_id = -1;
    EXPECT_EQ(stop_desktop_share(44), 0);
    EXPECT_FALSE(get_desktop_share_state(44).threadRunning) << "the thread reads a share that has ended";
    EXPECT_EQ(get_desktop_share_state(44).bufferSize, 0);
    EXPECT_EQ(get_desktop_share_state(44).sharing, 0);
}

TEST(DesktopCapture, GrabsTheScreenAsItIs)
{
    if (!testsupport::Xvfb::available()) GTEST_SKIP() << "Xvfb is not installed";
    testsupport::Xvfb xvfb;
    ASSERT_TRUE(xvfb.start(640, 480)) << xvfb.error();
    const auto painted = testsupport::runCommand("DISPLAY=" + xvfb.display() + " xsetroot -solid '#c81e64' 2>&1");
    if (painted.status != 0) GTEST_SKIP() << "xsetroot is not installed";
    std::string error;
    auto capture = video::DesktopCapture::open(xvfb.display(), error);
    ASSERT_TRUE(capture) << error;
    EXPECT_EQ(capture->width(), 640);
    video::DesktopPicture picture;
    ASSERT_TRUE(capture->grab(picture, error)) << error;
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 480);
    EXPECT_EQ(picture.stride, 640 * 4);
    const size_t middle = size_t(240) * picture.stride + 320 * 4;
    EXPECT_EQ(int(picture.pixels[middle]), 0x64);      // blue
    EXPECT_EQ(int(picture.pixels[middle + 1]), 0x1e);  // green
    EXPECT_EQ(int(picture.pixels[middle + 2]), 0xc8);  // red
    EXPECT_FALSE(video::DesktopCapture::open(":987654", error)) << "a display that is not there";
    EXPECT_NE(error.find(":987654"), std::string::npos);
}

}  // namespace
