// The video window under Xvfb, with the keyboard given to it: Escape closes
// it as its manager's close does, once per press; Escape with a modifier and
// other keys do nothing.

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "platform/core/MainQueue.h"
#include "sipengine/video/RenderDevice.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/Xvfb.h"

namespace {

using namespace lumoro;

class RenderDeviceTest : public ::testing::Test {
protected:
    // One display for the process: SDL connects to it once and keeps it.
    static void SetUpTestSuite()
    {
        if (x_ || !testsupport::Xvfb::available()) return;
        x_ = new testsupport::Xvfb();
        if (!x_->start(800, 600)) return;
        ::setenv("DISPLAY", x_->display().c_str(), 1);
    }
    // A window's SDL objects go on the main queue: they are let go while the display is there.
    void TearDown() override
    {
        bool reached = false;
        plat::dispatchMain([&reached] { reached = true; });
        testsupport::pumpUntil([&reached] { return reached; }, 10);
    }
    void SetUp() override
    {
        if (!x_ || x_->display().empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
    }

    // A shown window of that title, holding the keyboard.
    std::shared_ptr<video::RenderDevice> shownWithKeyboard(const std::string& title)
    {
        video::WindowParams params;
        params.title = title;
        params.width = 320;
        params.height = 180;
        auto device = video::RenderDevice::create(params);
        EXPECT_TRUE(testsupport::pumpUntil([&] {
            const auto geometry = device->geometry();
            return geometry && geometry->shown;
        }, 10)) << "the window never showed";
        EXPECT_TRUE(testsupport::pumpUntil([&] {
            return xdotool("search --sync --name '^" + title + "$' windowfocus --sync") &&
                   testsupport::runCommand(x_->env() + "xdotool getwindowfocus getwindowname").output == title + "\n";
        }, 10)) << "the window never took the keyboard";
        return device;
    }
    bool xdotool(const std::string& arguments) const
    {
        return testsupport::runCommand(x_->env() + "xdotool " + arguments + " 2>/dev/null").status == 0;
    }
    // Keeps drawing, as a shown camera does (each picture reads the window's events), until `done`.
    static bool drawUntil(video::RenderDevice& device, const std::function<bool()>& done)
    {
        const video::VideoFrame picture = video::VideoFrame::make(320, 180);
        return testsupport::pumpUntil([&] {
            device.present(picture);
            return done();
        }, 10);
    }

    static testsupport::Xvfb* x_;
};

testsupport::Xvfb* RenderDeviceTest::x_ = nullptr;

TEST_F(RenderDeviceTest, EscapeAloneClosesAWindowTheUserMayCloseOncePerPress)
{
    auto device = shownWithKeyboard("Closable video");
    int closes = 0;
    device->setCloseHandler([&closes] { ++closes; });
    // A letter, Shift+Escape and Ctrl+Escape first, then Escape: the window's
    // events come in order, so once Escape has closed it the others were read.
    ASSERT_TRUE(xdotool("key a shift+Escape ctrl+Escape Escape"));
    EXPECT_TRUE(drawUntil(*device, [&] { return closes > 0; })) << "Escape did not close the window";
    EXPECT_EQ(closes, 1);
    ASSERT_TRUE(xdotool("key Escape"));
    EXPECT_TRUE(drawUntil(*device, [&] { return closes > 1; }));
    EXPECT_EQ(closes, 2);
}

}  // namespace
