// The conference window under Xvfb: one shared window for every opener,
// the frames held back after a change of `vid_call_started`, smaller frames
// dropped, the keypad's plus and minus, clicks reaching the hit test in
// window coordinates (xdotool), a screenshot of a composed picture, the
// OpenGL device, the render ports the engine's streams open on the window,
// the render port's clock, and the window made and closed from the SIP
// stack's thread while the main thread waits for that thread.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libyuv.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include "EngineTestSupport.h"
#include "platform/core/PlainMainLoop.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WindowGeometry.h"
#include "testsupport/WindowManager.h"
#include "testsupport/Xvfb.h"
#include "videoengine/FrameComposer.h"
#include "videoengine/LayoutControl.h"
#include "videoengine/LayoutState.h"
#include "sipengine/stack/Endpoint.h"
#include "sipengine/video/VideoStream.h"
#include "sipengine/video/VideoTee.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/TileHitTest.h"
#include "videoengine/Status.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/VideoPort.h"
#include "videoengine/WindowDeviceStream.h"
#include "sipengine/video/StreamWindow.h"
#include "sipengine/video/VideoPorts.h"
#include "videoengine/VideoPortClock.h"
#include "videoengine/VideoWindow.h"

using namespace enginetest;
using namespace lumoro::videoengine;

namespace {

bool hasTool(const std::string& tool) { return testsupport::runCommand("command -v " + tool).status == 0; }

// Mesa's software GL driver keeps a block of its own from its first context
// to the process's end, and is unloaded when the last window closes; the
// leak check then finds the block with no module to name. Opened once more
// here and never closed, the driver stays mapped and its block stays held.
void keepTheSoftwareGlDriverLoaded()
{
#ifdef LUMORO_MESA_SOFTWARE_DRIVER
    static void* driver = dlopen(LUMORO_MESA_SOFTWARE_DRIVER, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    (void)driver;
#endif
}

class VideoWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::Xvfb::available() || !hasTool("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        ASSERT_TRUE(x.start(1280, 800)) << x.error();
        ::setenv("DISPLAY", x.display().c_str(), 1);
        beforeVideo();
        if (IsSkipped() || HasFatalFailure()) return;
        keepTheSoftwareGlDriverLoaded();
        resetEngineGlobals();
        ASSERT_EQ(factory.init(), 0);
    }
    void TearDown() override
    {
        factory.destroy();
        EXPECT_FALSE(factory.eventThreadRunning());
        while (!streams.empty()) streams.pop_back();
        resetEngineGlobals();
        LayoutState::shared().vidCallStarted = 0;
        ::unsetenv("DISPLAY");
    }
    // What the screen needs before SDL's video starts on it.
    virtual void beforeVideo() {}
    bool pumpUntil(const std::function<bool()>& condition, double seconds = 15)
    {
        return testsupport::mainLoop().runUntil(condition, seconds);
    }
    std::string windowId(bool shownOnly = true)
    {
        const auto ids = testsupport::windowIdsFound(x.display(), std::string(shownOnly ? "--onlyvisible " : "") +
                                                                  "--name '^Lumoro video$'");
        return ids.empty() ? std::string() : ids.front();
    }
    // The window exists, mapped or not.
    std::string madeWindowId() { return windowId(false); }
    void xdotool(const std::string& args) { testsupport::runCommand(x.env() + "xdotool " + args); }
    // The window's colours at the points, as "r,g,b" each, from one shot of the window (written next to the other ones).
    std::vector<std::string> windowColours(const std::string& name, const std::vector<std::pair<int, int>>& points)
    {
        const std::string id = windowId();
        const auto shot = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".png");
        if (id.empty() ||
            testsupport::runCommand(x.env() + "import -window " + id + " '" + shot.string() + "' 2>&1").status != 0)
            return std::vector<std::string>(points.size(), "no screenshot");
        std::vector<std::string> colours;
        for (auto [px, py] : points) {
            const std::string p = "p{" + std::to_string(px) + "," + std::to_string(py) + "}";
            colours.push_back(testsupport::runCommand("convert '" + shot.string() + "' -format '%[fx:int(255*" + p +
                                                      ".r+0.5)],%[fx:int(255*" + p + ".g+0.5)],%[fx:int(255*" + p +
                                                      ".b+0.5)]' info: 2>&1")
                                  .output);
        }
        return colours;
    }

    testsupport::Xvfb x;
    VideoWindowFactory factory;
    std::vector<std::unique_ptr<PeerSocket>> peers;
    std::vector<std::unique_ptr<TestStream>> streams;
};

TEST_F(VideoWindowTest, OpenersShareOneWindowThatTheLastOneCloses)
{
    std::shared_ptr<VideoWindowStream> first, second;
    ASSERT_EQ(factory.open({.width = 640, .height = 360}, first), 0);
    ASSERT_EQ(factory.open({.width = 1280, .height = 720}, second), 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->refCount(), 2);
    // Made, it holds no picture and has no size of its own yet: nobody sees it.
    ASSERT_TRUE(pumpUntil([&] { return !madeWindowId().empty(); }));
    EXPECT_TRUE(windowId().empty()) << "a window without its size is shown";
    first->setPosition(20, 20);
    EXPECT_TRUE(windowId().empty()) << "placing it showed it";
    first->setSize(400, 300);
    ASSERT_TRUE(pumpUntil([&] { return !windowId().empty(); }));
    factory.release(first);
    EXPECT_EQ(second->capabilities().width, 400);
    EXPECT_FALSE(windowId().empty());
    factory.release(second);
    EXPECT_TRUE(pumpUntil([&] { return windowId().empty(); }));
    EXPECT_FALSE(factory.current());
    EXPECT_EQ(second->setUnsupported(), kVideoCapabilityUnsupported);
}

TEST_F(VideoWindowTest, FramesAfterASwitchAreHeldBackAndSmallerOnesDropped)
{
    LayoutState::shared().vidCallStarted = 1;  // a conference runs: the window shows 1920 x 1080 pictures
    std::shared_ptr<VideoWindowStream> window;
    ASSERT_EQ(factory.open({.width = 640, .height = 360}, window), 0);
    EXPECT_EQ(window->frameRect(), std::make_pair(1920, 1080));
    const auto picture = solidPicture(1920, 1080, 120);
    EXPECT_EQ(window->putFrame(picture.data(), picture.size()), 70013);  // not started
    window->start();
    std::vector<int> drawnAfter;
    for (int frame = 1; frame <= 7; ++frame) {
        window->putFrame(picture.data(), picture.size());
        drawnAfter.push_back(window->framesDrawn());
    }
    EXPECT_EQ(drawnAfter, (std::vector<int>{0, 0, 0, 0, 0, 1, 2}));
    LayoutState::shared().vidCallStarted = 0;
    LayoutState::shared().vidCallStarted = 1;  // seen as unchanged: nothing held back
    window->putFrame(picture.data(), picture.size());
    EXPECT_EQ(window->framesDrawn(), 3);
    LayoutState::shared().vidCallStarted = 0;
    drawnAfter.clear();
    for (int frame = 1; frame <= 6; ++frame) {
        window->putFrame(picture.data(), picture.size());
        drawnAfter.push_back(window->framesDrawn());
    }
    EXPECT_EQ(drawnAfter, (std::vector<int>{3, 3, 3, 3, 3, 4}));
    // A frame big enough for the opener's 640 x 360 but not for the 1920 x 1080 texture is dropped.
    const auto small = solidPicture(640, 360, 50);
    window->putFrame(small.data(), small.size());
    EXPECT_EQ(window->framesDrawn(), 4);
    factory.release(window);
}

TEST_F(VideoWindowTest, KeypadPlusAndMinusResizeAndClicksReachTheHitTest)
{
    peers.push_back(std::make_unique<PeerSocket>());
    streams.push_back(makeStream(peers.back()->address(), {.width = 1280, .height = 720, .receive = false,
                                                           .startReceiving = false}));
    std::vector<std::array<int, 6>> clicks;
    set_screen_mouse_down([&](int w, int h, int wx, int wy, int mx, int my) { clicks.push_back({w, h, wx, wy, mx, my}); });
    LayoutState::shared().vidCallStarted = 1;
    std::shared_ptr<VideoWindowStream> window;
    ASSERT_EQ(factory.open({.width = 1920, .height = 1080}, window), 0);
    window->start();
    window->setPosition(0, 0);
    window->setSize(1000, 600);
    ASSERT_TRUE(pumpUntil([&] { return !windowId().empty(); }));
    const std::string id = windowId();

    // A composed grid of four solid pictures, shown in the window and looked at.
    LayoutState::shared().layoutStyle = 0;
    std::vector<uint8_t> frame = solidPicture(1920, 1080, 0);
    const uint8_t lumas[] = {200, 60, 120, 160};
    for (int t = 0; t < 4; ++t) {
        const auto tile = solidPicture(958, 538, lumas[t], uint8_t(60 + 40 * t), uint8_t(200 - 40 * t));
        for (int row = 0; row < 538; ++row)
            std::memcpy(frame.data() + size_t((t / 2) * 540 + row) * 1920 + size_t((t % 2) * 960), tile.data() + size_t(row) * 958, 958);
    }
    for (int i = 0; i < 8; ++i) window->putFrame(frame.data(), frame.size());
    EXPECT_GT(window->framesDrawn(), 0);
    pumpUntil([] { return false; }, 0.3);
    const auto shot = std::filesystem::temp_directory_path() / ("videowindow-" + std::to_string(::getpid()) + ".png");
    EXPECT_TRUE(x.screenshot(shot));

    xdotool("windowfocus --sync " + id);
    xdotool("key KP_Add");
    EXPECT_TRUE(pumpUntil([&] { return window->capabilities().width == 1050; })) << window->capabilities().width;
    EXPECT_EQ(window->capabilities().height, 630);
    xdotool("key KP_Subtract");
    EXPECT_TRUE(pumpUntil([&] { return window->capabilities().width == 997; })) << window->capabilities().width;
    EXPECT_EQ(window->capabilities().height, 598);

    xdotool("mousemove --window " + id + " 600 400 click 1");
    ASSERT_TRUE(pumpUntil([&] { return !clicks.empty(); }));
    EXPECT_EQ(clicks[0][0], 997);
    EXPECT_EQ(clicks[0][1], 598);
    EXPECT_EQ(clicks[0][4], 600);  // window coordinates, outside the local inset: handed on as they are
    EXPECT_EQ(clicks[0][5], 400);
    factory.release(window);
}

// The renderer device's I420 and YUY2 pictures (left half an orange, right
// half a blue) shown at their own size and stretched over a window twice as
// large: the window's colours are the ones libyuv's conversion gives,
// whatever byte order the texture takes them in and whichever renderer draws.
TEST_F(VideoWindowTest, TheRendererDeviceShowsI420AndYuy2PicturesInTheirOwnColours)
{
    constexpr int w = 320, h = 240;
    const uint8_t lumas[2] = {150, 70}, us[2] = {60, 200}, vs[2] = {200, 110};
    std::vector<uint8_t> i420 = solidPicture(w, h, 0), yuy2(size_t(w) * h * 2);
    uint8_t* u = i420.data() + size_t(w) * h;
    uint8_t* v = u + size_t(w / 2) * (h / 2);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int side = x < w / 2 ? 0 : 1;
            i420[size_t(y) * w + size_t(x)] = lumas[side];
            if (x % 2 == 0 && y % 2 == 0) {
                u[size_t(y / 2) * (w / 2) + size_t(x / 2)] = us[side];
                v[size_t(y / 2) * (w / 2) + size_t(x / 2)] = vs[side];
            }
            uint8_t* pair = &yuy2[(size_t(y) * w + size_t(x & ~1)) * 2];
            pair[x % 2 * 2] = lumas[side];
            pair[1] = us[side], pair[3] = vs[side];
        }
    }
    std::vector<uint8_t> argb(size_t(w) * h * 4);
    libyuv::I420ToARGB(i420.data(), w, u, w / 2, v, w / 2, argb.data(), 4 * w, w, h);
    auto expected = [&](int x) {
        const uint8_t* p = &argb[(size_t(h / 2) * w + size_t(x)) * 4];
        return std::to_string(p[2]) + "," + std::to_string(p[1]) + "," + std::to_string(p[0]);
    };
    const std::vector<std::string> want{expected(80), expected(240)};
    ASSERT_NE(want[0], want[1]);
    for (const WindowPixelFormat format : {WindowPixelFormat::I420, WindowPixelFormat::YUY2}) {
        const bool asI420 = format == WindowPixelFormat::I420;
        SCOPED_TRACE(asI420 ? "I420" : "YUY2");
        const std::vector<uint8_t>& picture = asI420 ? i420 : yuy2;
        VideoWindowParams params;
        params.format = format, params.width = w, params.height = h;
        std::shared_ptr<VideoWindowStream> window;
        ASSERT_EQ(factory.open(params, window), 0);
        window->start();
        window->setPosition(0, 0);
        window->setSize(w, h);
        ASSERT_TRUE(pumpUntil([&] { return !windowId().empty(); }));
        std::vector<std::string> seen;
        EXPECT_TRUE(pumpUntil(
            [&] {
                window->putFrame(picture.data(), picture.size());
                seen = windowColours("videowindow-renderer", {{80, h / 2}, {240, h / 2}});
                return seen == want;
            },
            60))
            << seen[0] << " / " << seen[1] << ", wanted " << want[0] << " / " << want[1];
        window->setSize(2 * w, 2 * h);
        EXPECT_TRUE(pumpUntil(
            [&] {
                window->putFrame(picture.data(), picture.size());
                seen = windowColours("videowindow-renderer", {{160, h}, {480, h}});
                return seen == want;
            },
            60))
            << "stretched: " << seen[0] << " / " << seen[1] << ", wanted " << want[0] << " / " << want[1];
        factory.release(window);
        ASSERT_TRUE(pumpUntil([&] { return windowId().empty(); }));
    }
}

TEST_F(VideoWindowTest, TheOpenGlDeviceDrawsAnRgbaPictureOverTheWindow)
{
    EXPECT_EQ(VideoWindowFactory::deviceName(kOpenGlDevice), "SDL openGL renderer");
    EXPECT_EQ(VideoWindowFactory::deviceName(2), "");
    std::shared_ptr<VideoWindowStream> window;
    const int status = factory.open({.device = kOpenGlDevice, .format = WindowPixelFormat::RGBA, .width = 320, .height = 240},
                                    window);
    if (status == kVideoDeviceNotReady) GTEST_SKIP() << "no OpenGL on this display";
    ASSERT_EQ(status, 0);
    window->start();
    window->setPosition(0, 0);
    window->setSize(640, 480);
    ASSERT_TRUE(pumpUntil([&] { return !windowId().empty(); }));
    // Left half orange, right half blue: the texture is stretched over the whole window.
    std::vector<uint8_t> rgba(size_t(320) * 240 * 4);
    for (size_t i = 0; i < 320 * 240; ++i) {
        const bool left = i % 320 < 160;
        const uint8_t pixel[4] = {uint8_t(left ? 250 : 20), uint8_t(left ? 130 : 40), uint8_t(left ? 10 : 230), 255};
        std::memcpy(&rgba[i * 4], pixel, 4);
    }
    std::vector<std::string> seen;
    ASSERT_TRUE(pumpUntil(
        [&] {
            window->putFrame(rgba.data(), rgba.size());
            seen = windowColours("videowindow-gl", {{100, 240}, {540, 240}});
            return seen[0] == "250,130,10" && seen[1] == "20,40,230";
        },
        60))
        << seen[0] << " / " << seen[1];
    EXPECT_GT(window->framesDrawn(), 0);
    // Too small a frame is dropped; a resize keeps drawing over the new size.
    const int drawn = window->framesDrawn();
    window->putFrame(rgba.data(), rgba.size() / 2);
    EXPECT_EQ(window->framesDrawn(), drawn);
    window->setSize(400, 300);
    window->putFrame(rgba.data(), rgba.size());
    EXPECT_TRUE(pumpUntil(
        [&] {
            window->putFrame(rgba.data(), rgba.size());
            return windowColours("videowindow-gl", {{300, 150}})[0] == "20,40,230";
        },
        60));
    factory.release(window);
}

// The SIP stack's video set-up makes each receiving line's stream window of
// the engine's ports: a render port connected to the stream, whose clock
// pulls the decoding (twice the clock rate, the interval of 45 frames a
// second) and shows the display composition's canvas on the shared window.
TEST_F(VideoWindowTest, EveryReceivingLinesRenderPortOpensTheSharedWindow)
{
    VideoEngine& engine = VideoEngine::shared();
    engine.install();
    engine.showWindow(&factory);
    LayoutState::shared().vidCallStarted = 1;
    std::vector<std::shared_ptr<lumoro::video::VideoStream>> made;
    std::vector<std::shared_ptr<lumoro::video::StreamWindow>> windows;
    for (int i = 0; i < 2; ++i) {
        peers.push_back(std::make_unique<PeerSocket>());
        auto rtp = openSession();
        ASSERT_TRUE(rtp);
        rtp->setRemote(peers.back()->address(), peers.back()->address());
        lumoro::video::VideoStreamConfig config;
        config.encoder.width = 1280;
        config.encoder.height = 720;
        config.encoder.frameRate = 15;
        config.decodeWidth = 1280;
        config.decodeHeight = 720;
        std::string error;
        made.push_back(lumoro::video::VideoStream::create(config, rtp, error));
        ASSERT_TRUE(made.back()) << error;
        made.back()->start();
        windows.push_back(lumoro::video::StreamWindow::open(*made.back(), config, error));
        ASSERT_TRUE(windows.back()) << error;
    }
    engine.showWindow(nullptr);
    auto* primary = VideoEngine::conference(made[0].get());
    ASSERT_TRUE(primary && primary->renderDevice());
    EXPECT_TRUE(primary->decodingPulled()) << "the port's clock decodes, not the stream's own thread";
    VideoPort* port = videoPortOf(windows[0]->renderPort());
    ASSERT_TRUE(port);
    const VideoPortClockInfo clock = pjmedia_vid_port_clock_info(port);
    EXPECT_TRUE(clock.running);
    EXPECT_EQ(clock.clockRate, 180000) << "twice the clock rate";
    EXPECT_EQ(clock.intervalUs, 22222) << "asked 15 a second, ticks 45 a second";
    EXPECT_EQ(pjmedia_vid_port_get_dev_stream(port)->render, primary->renderDevice());
    ASSERT_TRUE(factory.current());
    EXPECT_EQ(factory.current()->refCount(), 2);
    const auto window = factory.current();
    // The SIP engine's window table gets the shared window from each port, and places it from its stack
    // thread: the calls are posted to the main thread, not waited for there.
    const auto handle = windows[1]->window();
    ASSERT_TRUE(handle && windows[0]->window());
    std::thread([&handle] {
        handle->setPosition(0, 0);
        handle->setSize(960, 540);
    }).join();
    ASSERT_TRUE(pumpUntil([&] { return window->capabilities().width == 960 && !windowId().empty(); }));
    const auto placed = handle->geometry();
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->height, 540);

    // The composed grid reaches the window on the port's clock: the camera's tile top-left, black beside it.
    pjmedia_vid_set_display_layout_mode(6);
    lumoro::video::VideoFrame camera;
    camera.width = 1280;
    camera.height = 720;
    camera.data = solidPicture(1280, 720, 180);
    std::vector<std::string> seen{"", ""};
    ASSERT_TRUE(pumpUntil(
        [&] {
            primary->sendPicture(camera);
            if (window->framesDrawn() == 0) return false;  // the first five after opening are held back
            seen = windowColours("videowindow-port", {{200, 200}, {700, 200}});
            return seen[0] != "0,0,0" && seen[0].find(',') != std::string::npos && seen[1] == "0,0,0";
        },
        60))
        << seen[0] << " / " << seen[1];
    EXPECT_GT(primary->renderDevice()->picturesPresented(), 0u);

    // The lines end: the last port closes the window, and the table's handle then leaves it alone.
    windows[1].reset();
    made[1]->stop();
    EXPECT_TRUE(factory.current());
    windows[0].reset();
    EXPECT_FALSE(primary->renderDevice()) << "a disconnected stream renders nowhere";
    EXPECT_FALSE(primary->decodingPulled()) << "its own thread decodes again";
    made[0]->stop();
    EXPECT_TRUE(pumpUntil([&] { return windowId().empty(); }));
    EXPECT_FALSE(factory.current());
    handle->setSize(100, 100);
    EXPECT_FALSE(handle->geometry());
    made.clear();
    engine.uninstall();
}

// The main thread waits for a work it gave the stack thread, as it does in
// every blocking call into the stack (answering, hanging up), without serving
// its own queue; the work sets up, opens and closes the window as a video
// call's streams do. Each must end while the main thread still waits; the
// window itself comes and goes once the main thread is free again.
TEST_F(VideoWindowTest, TheStackThreadNeverWaitsForAMainThreadThatWaitsForIt)
{
    lumoro::stack::Endpoint stack;
    ASSERT_EQ(stack.start({}, {}, nullptr), 0);
    auto onStackWhileMainWaits = [&stack](const char* what, std::function<void()> work) {
        auto done = std::make_shared<std::promise<void>>();
        auto ended = done->get_future();
        stack.loop().post([done, work] {
            work();
            done->set_value();
        });
        const bool inTime = ended.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
        EXPECT_TRUE(inTime) << what << " on the stack thread waited for the main thread";
        if (!inTime) testsupport::mainLoop().runUntil([&] { return ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30);
    };

    VideoWindowFactory late;  // set up by the first stream, as a meeting joined before sign-in does
    int status = -1;
    VideoPort* port = nullptr;
    onStackWhileMainWaits("setting up", [&] { status = late.init(); });
    EXPECT_EQ(status, 0);
    VideoPortParam params;
    pjmedia_vid_port_param_default(&params);
    params.direction = kRenderDirection;
    params.width = 640, params.height = 360, params.fpsNum = 15, params.clockRate = 90000;
    onStackWhileMainWaits("opening", [&] {
        status = pjmedia_vid_port_create(&late, &params, &port);
        if (port) pjmedia_vid_port_start(port);
    });
    ASSERT_TRUE(port) << status;
    ASSERT_TRUE(pumpUntil([&] { return !madeWindowId().empty(); })) << "the window is made once the main thread is free";
    auto picture = solidPicture(640, 360, 90);
    pjmedia_vid_port_get_dev_stream(port)->render->put({.data = picture.data(), .width = 640, .height = 360});
    onStackWhileMainWaits("closing", [&] {
        pjmedia_vid_port_stop(port);
        pjmedia_vid_port_destroy(port);
    });
    EXPECT_FALSE(late.current());
    EXPECT_TRUE(pumpUntil([&] { return madeWindowId().empty(); })) << "the window closes once the main thread is free";
    stack.stop();
    late.destroy();
}

TEST(VideoPortClockTest, ARenderPortTicksAtLeastFortyFiveTimesASecond)
{
    const PortRate render = portClockRate(kRenderDirection, 15, 1);
    EXPECT_EQ(render.num, 45);
    EXPECT_EQ(render.intervalUs, 22222);
    EXPECT_EQ(portClockRate(kRenderDirection, 60, 1).num, 60);
    EXPECT_EQ(portClockRate(kEncodeDirection, 15, 1).num, 15);
    VideoPortClock clock;
    const auto started = std::chrono::steady_clock::now();
    clock.start(render, [] {});
    // 90 ticks take two seconds at 45 a second; a loaded machine may take
    // longer, never less.
    ASSERT_TRUE(waitFor([&] { return clock.ticks() >= 90; }, 30));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    clock.stop();
    EXPECT_GT(took.count(), 1.8);
    const auto buffer = blackFrameBuffer(640, 480, 460800);
    EXPECT_EQ(buffer.size(), 3133440u);
    EXPECT_EQ(buffer[307199], 0);
    EXPECT_EQ(buffer[307200], 128);
}

}  // namespace

TEST_F(VideoWindowTest, ARenderPortOpensTheWindowForItsStreamAndLetsItGo)
{
    peers.push_back(std::make_unique<PeerSocket>());
    auto stream = makeStream(peers.back()->address(), {.width = 1280, .height = 720});
    ASSERT_TRUE(stream);
    VideoPortParam param;
    pjmedia_vid_port_param_default(&param);
    param.direction = kRenderDirection;
    param.fpsNum = 15;
    VideoPort* port = nullptr;
    ASSERT_EQ(pjmedia_vid_port_create(&factory, &param, &port), kSuccess);
    ASSERT_TRUE(pjmedia_vid_port_get_stream(port) && pjmedia_vid_port_get_stream(port)->window);
    EXPECT_EQ(pjmedia_vid_port_get_stream(port)->window, factory.current());
    ASSERT_EQ(pjmedia_vid_port_connect(port, stream->stream.get(), 0), kSuccess);
    ASSERT_TRUE((*stream)->renderDevice());
    EXPECT_EQ(pjmedia_vid_port_clock_info(port).intervalUs, 22222) << "asked 15 a second";
    EXPECT_EQ(pjmedia_vid_port_start(port), kSuccess);
    EXPECT_EQ(pjmedia_vid_port_is_running(port), 1);
    ASSERT_TRUE(pumpUntil([&] { return !madeWindowId().empty(); }));
    EXPECT_TRUE(windowId().empty()) << "the port's window shows before the engine sized it";
    EXPECT_EQ(pjmedia_vid_port_stop(port), kSuccess);
    EXPECT_EQ(pjmedia_vid_port_disconnect(port), kSuccess);
    EXPECT_FALSE((*stream)->renderDevice());
    EXPECT_EQ(pjmedia_vid_port_destroy(port), kSuccess);
    stream->stop();
    EXPECT_TRUE(pumpUntil([&] { return madeWindowId().empty(); })) << "the window outlived its last port";
}

// A video window comes up by itself (a call's pictures begin, a meeting's
// room calls in) while the user types elsewhere. Under a window manager that
// gives new windows the keyboard, it took the keyboard from the window that
// held it (an alert, whose Return then went to the video window). Another
// program's window holds the keyboard here, as the application's own windows
// (on their own X connection) do: the video window shows, sized by the
// engine, and the keyboard stays. Over a plain window the video window is
// raised to be seen; below a dialog it stays, so the dialog is not hidden.
class VideoWindowFocusTest : public VideoWindowTest {
protected:
    // The manager runs before SDL's video starts, as on a desktop: SDL
    // focuses its windows by itself where it finds no manager.
    void beforeVideo() override
    {
        if (!testsupport::WindowManager::available() || testsupport::ChildProcess::find("xmessage").empty())
            GTEST_SKIP() << "openbox or xmessage is not installed";
        ASSERT_TRUE(wm.start(x.display())) << wm.error();
    }
    // xmessage's window, once the manager gave it the keyboard.
    std::string holderWithTheKeyboard(bool dialog)
    {
        std::string error;
        EXPECT_TRUE(holder.start({.argv = {"xmessage", "-name", "holder", "-geometry", "300x100+400+300", "holds the keys"},
                                  .environment = {"DISPLAY=" + x.display()}},
                                 error))
            << error;
        std::string id;
        waitFor([&] {
            const auto found = testsupport::windowIdsFound(x.display(), "--onlyvisible --classname '^holder$'");
            id = found.empty() ? std::string() : found.front();
            return !id.empty() && testsupport::focusedWindowOn(x.display()) == id;
        }, 15);
        if (dialog && !id.empty())
            testsupport::runCommand(x.env() + "xprop -id " + id +
                                    " -f _NET_WM_WINDOW_TYPE 32a -set _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_DIALOG");
        return id;
    }
    // The engine's window, sized as a call's first picture sizes it; its id once shown.
    std::string showTheVideoWindow(std::shared_ptr<VideoWindowStream>& window)
    {
        EXPECT_EQ(factory.open({.width = 640, .height = 360}, window), 0);
        if (!window) return {};
        window->setSize(640, 360);
        window->setPosition(100, 100);
        pumpUntil([&] { return !windowId().empty(); });
        const std::string id = windowId();
        // The manager has had its turn with the new window once the stacking lists it.
        pumpUntil([&] {
            const auto stack = wm.stacking();
            return std::find(stack.begin(), stack.end(), id) != stack.end();
        });
        return id;
    }

    testsupport::WindowManager wm;
    testsupport::ChildProcess holder;
};

TEST_F(VideoWindowFocusTest, AVideoWindowShowingUpLeavesTheKeyboardWhereItIs)
{
    for (const bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "a dialog holds the keyboard" : "a plain window holds the keyboard");
        const std::string held = holderWithTheKeyboard(dialog);
        ASSERT_FALSE(held.empty()) << "xmessage never took the keyboard";
        std::shared_ptr<VideoWindowStream> window;
        const std::string video = showTheVideoWindow(window);
        ASSERT_FALSE(video.empty());
        // Stacked as it should be, the window is managed and the manager has given the keyboard, if at all.
        if (dialog) EXPECT_TRUE(pumpUntil([&] { return wm.isAbove(held, video); })) << "the video window covers the dialog";
        else EXPECT_TRUE(pumpUntil([&] { return wm.isAbove(video, held); })) << "the video window opened behind the window in use";
        EXPECT_EQ(testsupport::focusedWindowOn(x.display()), held) << "the video window took the keyboard";
        factory.release(window);
        ASSERT_TRUE(pumpUntil([&] { return madeWindowId().empty(); }));
        holder.stop();
    }
}
