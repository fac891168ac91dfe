// The screen recorder's frames on a real X server (Xvfb) of 1280 x 720:
// half-size JPEG pictures, an unchanged screen giving one frame, and a stop
// that forgets the last frame.

#include <gtest/gtest.h>

#include "monitoring/RTScreenRecorder.h"
#include "platform/ui/Image.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/Xvfb.h"

namespace monitoringtest {
namespace {

TEST(RTScreenRecorderTest, FramesAreHalfSizeJpegsAndAStillScreenGivesOne)
{
    if (!testsupport::Xvfb::available()) GTEST_SKIP() << "Xvfb is not installed";
    testsupport::Xvfb x;
    ASSERT_TRUE(x.start(1280, 720)) << x.error();
    std::vector<std::string> frames;
    lumoro::RTScreenRecorder recorder([&](const std::string& jpeg) { frames.push_back(jpeg); },
                                      plat::DesktopSources::forDisplay(x.display()));
    EXPECT_EQ(recorder.screenRect().size.width, 1280);
    EXPECT_FALSE(recorder.pauseRecording());
    EXPECT_FALSE(recorder.resumeRecording());
    EXPECT_FALSE(recorder.isRecording());

    ASSERT_TRUE(recorder.startRecording());
    EXPECT_TRUE(recorder.isRecording());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return recorder.duplicateFrames() >= 1; })) << "no capture repeated";
    recorder.stopRecording();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !frames.empty(); }));
    EXPECT_EQ(frames.size(), 1u) << "the still screen gave more than one frame";
    const plat::ImagePtr picture = plat::Image::fromData(frames.front());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 640);
    EXPECT_EQ(picture->pixelHeight(), 360);
    EXPECT_EQ(frames.front().substr(0, 2), std::string("\xFF\xD8")) << "JPEG data";

    // After a stop, the same screen is a new frame again.
    EXPECT_TRUE(recorder.captureOnce());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return frames.size() == 2; }));
    EXPECT_FALSE(recorder.captureOnce());
}

}  // namespace
}  // namespace monitoringtest
