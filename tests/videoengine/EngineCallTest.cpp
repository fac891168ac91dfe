// A video call of the SIP engine with the video engine installed: the far
// side is a second process of ours (its own group) calling through
// kamailio. The call's lines get conference streams behind the engine's
// video-engine link and call-level operations.

#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <mutex>

#include "EngineTestSupport.h"
#include "PeerProcess.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/engine/CallControl.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/CallVideo.h"
#include "sipengine/engine/Codecs.h"
#include "sipengine/engine/DesktopShare.h"
#include "sipengine/engine/EngineEvents.h"
#include "sipengine/engine/RtspCameras.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "sipengine/engine/VideoDevices.h"
#include "sipengine/media/SoundDevice.h"
#include "sipengine/video/CameraCatalog.h"
#include "testsupport/Kamailio.h"
#include "testsupport/RtspSource.h"
#include "testsupport/SilentSoundDevices.h"
#include "videoengine/CaptureSettings.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/LayoutState.h"
#include "videoengine/VideoPort.h"
#include "sipengine/video/CaptureWindows.h"
#include "videoengine/ConferenceStream.h"

using namespace enginetest;
using namespace lumoro;

namespace {

struct Events {
    std::mutex lock;
    std::vector<std::vector<std::string>> list;
    void clear()
    {
        std::lock_guard guard(lock);
        list.clear();
    }
    static Events& shared()
    {
        static Events e;
        return e;
    }
    static void record(const char* name, const char* p1, const char* p2, const char* p3, const char* p4,
                       const char* p5, const char* p6, const char* p7, const char* p8)
    {
        std::lock_guard guard(shared().lock);
        shared().list.push_back({name, p1, p2, p3, p4, p5, p6, p7, p8});
    }
    // The first event of that name whose parameter `index` (1-based) is `value` (empty: any).
    std::optional<std::vector<std::string>> find(const std::string& name, size_t index, const std::string& value)
    {
        std::lock_guard guard(lock);
        for (const auto& e : list)
            if (e[0] == name && (value.empty() || e[index] == value)) return e;
        return std::nullopt;
    }
};

int threadsNamed(const std::string& name)
{
    int n = 0;
    DIR* dir = ::opendir("/proc/self/task");
    if (!dir) return -1;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string text;
        std::getline(comm, text);
        n += text == name;
    }
    ::closedir(dir);
    return n;
}

}  // namespace

// The SIP engine with the video engine installed, registered as alice
// through kamailio; torn down at the end.
class EngineCallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
        resetEngineGlobals();
        ::unsetenv("DISPLAY");  // headless: the streams run without windows
        ASSERT_TRUE(kamailio_.start()) << kamailio_.error();
        plat::UserDefaults::standard().set(
            video::kVirtualCamerasKey,
            plat::Value::array({plat::Value{{"name", "Test Camera"}, {"pattern", "smptebars=size=640x360:rate=15"}}}));
        testsupport::useSilentSoundDevices();
        Events::shared().clear();
        set_notify_callback(&Events::record);
        engine().install();
        engine().useBridge(bridge_);
        installed_ = true;
        mainVideoSettings().p2p = 0;
        const std::string port = std::to_string(kamailio_.udpPort());
        ASSERT_EQ(setupuac(0, "alice", kamailio_.password().c_str(), kamailio_.domain().c_str(), "127.0.0.1", 1,
                           "alice", "UDP", port.c_str(), ""),
                  0);
        videoSetSettings(1280, 720, 15, 0);
        ASSERT_TRUE(waitFor([] { return Events::shared().find("onRegisterStatus", 1, "200").has_value(); }, 10));
    }

    void TearDown() override
    {
        if (!installed_) return;
        teardownuac();
        engine().uninstall();
        mainVideoSettings().p2p = 1;
        engine_set_sound_device_catalog({});
        set_notify_callback(nullptr);
        plat::UserDefaults::standard().remove(video::kVirtualCamerasKey);
        resetEngineGlobals();
    }

    static videoengine::VideoEngine& engine() { return videoengine::VideoEngine::shared(); }

    // The far side calls alice with video (main and slides lines) and alice answers; the call id.
    int answerACallFrom(PeerProcess& far, const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> arguments = {"sip", "--user", "bob", "--password", kamailio_.password(),
                                              "--domain", kamailio_.domain(), "--registrar",
                                              kamailio_.registrar("udp"), "--proxy", kamailio_.proxy("udp"),
                                              "--call", "sip:alice@" + kamailio_.domain(), "--seconds", "40"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        if (!far.start(arguments)) return -1;
        std::optional<std::vector<std::string>> incoming;
        if (!waitFor([&] { return (incoming = Events::shared().find("onIncomingCall", 1, "")).has_value(); }, 20))
            return -1;
        const int callId = std::stoi((*incoming)[3]);
        if (answercall(callId, 200, 1) != 1 || !far.waitForOutput("CONFIRMED", 15)) return -1;
        return callId;
    }

    // The conference stream of the call's main line, once the call has one; null when it has none in 10 s.
    static videoengine::ConferenceStream* mainStreamOf(int callId)
    {
        void* raw = nullptr;
        if (!waitFor([&] { return pjsua_vid_win_get_stream(callId, &raw) == 0 && raw; }, 10)) return nullptr;
        return dynamic_cast<videoengine::ConferenceStream*>(static_cast<video::VideoStream*>(raw));
    }

    testsupport::Kamailio kamailio_;
    video::HardwareEncodingBridge bridge_;
    bool installed_ = false;
};

TEST_F(EngineCallTest, AVideoCallRunsOnConferenceStreamsBehindTheEngine)
{
    PeerProcess far;
    const int callId = answerACallFrom(far);
    ASSERT_GE(callId, 0) << far.output();
    videoengine::VideoEngine& engine = EngineCallTest::engine();

    // The main line's stream is a conference stream and the group's primary; the slides line a secondary.
    auto* stream = mainStreamOf(callId);
    ASSERT_TRUE(stream);
    EXPECT_EQ(pjsua_vid_get_is_primary(callId), 1);
    EXPECT_EQ(get_primary_session_callid(), callId);
    ASSERT_TRUE(waitFor([] { return videoengine::StreamGroup::shared().secondaryCount() == 1; }));
    // A sending thread names itself once it runs, which a loaded machine delays.
    waitFor([] { return threadsNamed("viddelivery") >= 2; }, 15);
    EXPECT_EQ(threadsNamed("viddelivery"), 2) << "one sending thread per stream";

    std::atomic<int> pictures{0};
    stream->setPictureTap([&](const video::VideoFrame&) { ++pictures; });
    EXPECT_TRUE(waitFor([&] { return pictures > 20; }, 20)) << "pictures from the far camera: " << pictures.load();

    video::CustomerDataFrame block;
    block.type = 2;
    block.command = 5;
    block.data.assign(1000, 0);
    block.data[999] = 9;
    EXPECT_EQ(pjsua_vid_send_user_custom_data_frame(callId, block), 0);
    EXPECT_TRUE(far.waitForOutput("DATA type=2 command=5", 5)) << far.output();
    engine.refreshConferenceVideo();
    EXPECT_TRUE(far.waitForOutput("pjmedia_vid_handle_notify_vid_count_request, count: 2", 5));

    // Our camera starts on its own time (the bridge skips its first frames): the far side gets enough before the hang-up.
    EXPECT_TRUE(waitFor([&] { return stream->counter(videoengine::StreamCounter::FramesPacketised) > 20; }, 20));
    const std::string sending = "to encoder " + std::to_string(stream->counter(videoengine::StreamCounter::FramesToEncoder)) +
                                ", packetised " + std::to_string(stream->counter(videoengine::StreamCounter::FramesPacketised)) +
                                ", packets " + std::to_string(stream->counter(videoengine::StreamCounter::VideoPackets)) +
                                ", paused " + std::to_string(stream->sendingPaused());
    EXPECT_EQ(hangcall(callId, 1), 1);
    ASSERT_TRUE(far.waitForExit(30)) << far.output();
    auto result = far.result();
    EXPECT_GT(result["pictures"], 10) << "the far side decodes our camera (" << sending << "): " << far.output();
    EXPECT_TRUE(waitFor([] { return !videoengine::StreamGroup::shared().primary(); }, 10));
    EXPECT_EQ(threadsNamed("viddelivery"), 0);
}

// Desktop sharing on a call with a slides line: the far process hears the
// slides line while the share runs, nothing once it stops, and again when
// it starts anew.
TEST_F(EngineCallTest, DesktopShareStartsStopsAndResumesTheSlidesLine)
{
    PeerProcess far;
    const int callId = answerACallFrom(far);
    ASSERT_GE(callId, 0) << far.output();
    std::shared_ptr<videoengine::ConferenceStream> slides;
    ASSERT_TRUE(waitFor([&] { return (slides = videoengine::StreamGroup::shared().slidesStream()) != nullptr; }, 10));
    EXPECT_FALSE(slides->encoderRunning()) << "the slides line sends before the share";
    // The share waits for the call's video window; headless, the window table is filled by hand.
    if (CallSession* session = get_session(callId); session && session->video_win_id < 0) session->video_win_id = 0;
    const auto slidesPackets = [&] { return far.lastValue("SLIDES", "packets"); };
    // Nothing has changed for a second and a half: at 15 pictures a second the slides line is quiet.
    const auto quiet = [&] {
        long long seen = slidesPackets();
        auto since = std::chrono::steady_clock::now();
        return waitFor(
            [&] {
                const long long now = slidesPackets();
                if (now != seen) seen = now, since = std::chrono::steady_clock::now();
                return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(1500);
            },
            20);
    };
    ASSERT_TRUE(quiet());
    EXPECT_EQ(slidesPackets(), 0) << far.output();

    EXPECT_EQ(start_desktop_share(callId), 0);
    EXPECT_TRUE(slides->encoderRunning());
    const auto sent = [&] {
        std::string heard;
        std::istringstream lines(far.output());
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("SLIDES", 0) == 0 || line.find("foreign") != std::string::npos) heard += line + "\n";
        return heard + "sent " + std::to_string(slides->counter(videoengine::StreamCounter::VideoPackets)) + " in " +
               std::to_string(slides->counter(videoengine::StreamCounter::FramesPacketised)) + " frames, capture " +
               std::to_string(slides->capture() != nullptr);
    };
    EXPECT_TRUE(waitFor([&] { return slidesPackets() > 30; }, 20)) << "slides packets: " << slidesPackets() << ", "
                                                                   << sent();

    EXPECT_EQ(stop_desktop_share(callId), 0);
    EXPECT_FALSE(slides->encoderRunning());
    ASSERT_TRUE(quiet());
    const long long stopped = slidesPackets();

    EXPECT_EQ(start_desktop_share(callId), 0);
    EXPECT_TRUE(waitFor([&] { return slidesPackets() > stopped + 30; }, 20))
        << "after " << stopped << " the slides line stayed at " << slidesPackets();
    EXPECT_GT(slides->counter(videoengine::StreamCounter::VideoPackets), uint64_t(stopped));
    EXPECT_EQ(stop_desktop_share(callId), 0);
    slides.reset();
    EXPECT_EQ(hangcall(callId, 1), 1);
    EXPECT_TRUE(far.waitForExit(30)) << far.output();
}

// The camera rotation is kept and handed on, but a desktop camera's pictures
// go as captured: the far process decodes them upright whatever rotation the
// screens set; a rotation that is no quarter turn is refused.
TEST_F(EngineCallTest, ACameraRotationIsKeptAndTheDesktopCamerasPicturesStayUpright)
{
    PeerProcess far;
    const int callId = answerACallFrom(far);
    ASSERT_GE(callId, 0) << far.output();
    const auto columnSteps = [&] { return far.lastValue("PICTURE", "columnSteps"); };
    const auto rowSteps = [&] { return far.lastValue("PICTURE", "rowSteps"); };
    const auto pictures = [&] {
        std::string lines;
        std::istringstream output(far.output());
        for (std::string line; std::getline(output, line);)
            if (line.rfind("PICTURE", 0) == 0) lines += line + "\n";
        return lines;
    };
    ASSERT_TRUE(waitFor([&] { return rowSteps() >= 5 && columnSteps() <= 3; }, 20)) << "upright bars\n" << pictures();

    setCameraRotation(90);
    EXPECT_EQ(videoengine::EngineSettings::shared().cameraRotation.load(), 90);
    const long long seen = far.lastValue("PICTURE", "n");
    ASSERT_TRUE(waitFor([&] { return far.lastValue("PICTURE", "n") >= seen + 30; }, 20)) << pictures();
    EXPECT_GE(rowSteps(), 5) << "still upright\n" << pictures();
    EXPECT_LE(columnSteps(), 3) << pictures();
    EXPECT_EQ(far.lastValue("PICTURE", "width"), 1280);

    for (int refused : {45, -90, 360, 91}) {
        setCameraRotation(refused);
        EXPECT_EQ(videoengine::EngineSettings::shared().cameraRotation.load(), 90) << refused;
    }
    setCameraRotation(0);
    EXPECT_EQ(videoengine::EngineSettings::shared().cameraRotation.load(), 0);

    EXPECT_EQ(hangcall(callId, 1), 1);
    EXPECT_EQ(far.exitStatus(30), 0) << far.output();
}

// The SIP engine hands its capture-side settings on to the video engine: the
// peers' kind, the desktop-share picture and the pause of sending.
TEST_F(EngineCallTest, TheEnginesCaptureSettingsReachTheVideoEngine)
{
    videoengine::EngineSettings& settings = videoengine::EngineSettings::shared();
    setVideoStreamIsLumoro(0);
    EXPECT_EQ(settings.isLumoro.load(), 0);
    setVideoStreamIsLumoro(1);
    EXPECT_EQ(settings.isLumoro.load(), 1);

    const uint8_t picture[4] = {};
    setDesktopShareImage(picture);
    EXPECT_EQ(videoengine::CaptureSettings::shared().dsImage.load(), picture);
    setDesktopShareImage(nullptr);
    EXPECT_EQ(videoengine::CaptureSettings::shared().dsImage.load(), nullptr);

    pauseSendVideo(1);
    EXPECT_EQ(settings.pauseVideo.load(), 1);
    pauseSendVideo(0);
    EXPECT_EQ(settings.pauseVideo.load(), 0);
}

// The slides slot of the codec's default parameters, set through the SIP
// engine, is what the far process reads in the answer's second video line;
// a slot other than 0 and 1 is refused and changes nothing.
TEST_F(EngineCallTest, TheSlidesSlotsParametersAreWhatTheFarSideIsAnswered)
{
    H264Params slides = h264Params(1);
    slides.profileLevelId = "42e01e";
    ASSERT_EQ(pjsua_vid_codec_set_param(kH264CodecId, &slides, 1), 0);
    H264Params refused = slides;
    refused.profileLevelId = "640028";
    for (int slot : {2, -1, 7}) EXPECT_EQ(pjsua_vid_codec_set_param(kH264CodecId, &refused, slot), 70004) << slot;
    EXPECT_EQ(pjsua_vid_codec_set_param(nullptr, &refused, 1), 70004);
    EXPECT_EQ(pjsua_vid_codec_set_param(kH264CodecId, nullptr, 1), 70004);
    EXPECT_EQ(pjsua_vid_codec_set_param("VP8/96", &refused, 1), 70004);
    EXPECT_EQ(h264Params(1).profileLevelId, "42e01e");

    PeerProcess far;
    const int callId = answerACallFrom(far);
    ASSERT_GE(callId, 0) << far.output();
    std::vector<std::string> answered;
    std::istringstream output(far.output());
    for (std::string line; std::getline(output, line);)
        if (line.rfind("REMOTE ", 0) == 0) answered.push_back(line);
    ASSERT_GE(answered.size(), 2u) << far.output();
    EXPECT_NE(answered[0].find("profile-level-id=" + h264Params(0).profileLevelId), std::string::npos) << answered[0];
    EXPECT_NE(answered[1].find("profile-level-id=42e01e"), std::string::npos) << answered[1];

    EXPECT_EQ(hangcall(callId, 1), 1);
    EXPECT_EQ(far.exitStatus(30), 0) << far.output();
}

// A network camera's forwarding started on a call (startOnvifVideoStream):
// its encoded units go out on the call's video as they are, so the far
// process decodes the network camera's own picture size instead of our
// camera's composed 1280 x 720; stopping it brings our picture back.
TEST_F(EngineCallTest, ANetworkCamerasForwardingStartedOnACallReachesTheFarSide)
{
    if (!testsupport::RtspSource::available()) GTEST_SKIP() << "the RTSP test camera is not available";
    testsupport::RtspSource camera;
    ASSERT_TRUE(camera.start()) << camera.error();
    PeerProcess far;
    const int callId = answerACallFrom(far);
    ASSERT_GE(callId, 0) << far.output();
    const auto width = [&] { return far.lastValue("PICTURE", "width"); };
    ASSERT_TRUE(waitFor([&] { return width() == 1280; }, 20)) << far.output();

    EXPECT_EQ(startOnvifVideoStream(callId, camera.url().c_str()), 0);
    EXPECT_TRUE(waitFor([&] { return width() == 320; }, 30)) << "the far side still sees " << width();
    EXPECT_EQ(videoengine::StreamGroup::shared().primary()->fields().forwarding.load(), 1);
    // A second start while forwarding is refused by the stream and changes nothing.
    EXPECT_EQ(pjsua_vid_start_remote_frame(callId), 0);
    EXPECT_EQ(videoengine::StreamGroup::shared().primary()->fields().forwarding.load(), 1);

    stopOnvifVideoStream(callId);
    EXPECT_EQ(videoengine::StreamGroup::shared().primary()->fields().forwarding.load(), 0);
    EXPECT_TRUE(waitFor([&] { return width() == 1280; }, 30)) << "after the stop the far side sees " << width();

    EXPECT_EQ(hangcall(callId, 1), 1);
    EXPECT_EQ(far.exitStatus(30), 0) << far.output();
}


// The call's lines are shown through the ports the SIP stack made of the
// engine's: each receiving line's render port pulls its stream's decoding
// on its clock (twice the clock rate, the interval kept: 45 a second for a
// 15-a-second line), so no stream decodes on a thread of its own; the
// camera feeds the line through its capture window's tee, whose passive
// renderer (the hidden preview) drops every picture while the conference
// group runs; at the hang-up the render ports go, and the camera with the
// capture window's last use.
TEST_F(EngineCallTest, TheCallsPortsPullTheDecodingAndThePassiveRendererDropsDuringTheCall)
{
    PeerProcess far;
    const int callId = answerACallFrom(far);
    ASSERT_GE(callId, 0) << far.output();
    auto* stream = mainStreamOf(callId);
    ASSERT_TRUE(stream);
    videoengine::VideoPort* port = stream->decodingPort();
    ASSERT_TRUE(port) << "the stack connected a render port to the line's stream";
    EXPECT_TRUE(stream->decodingPulled());
    const videoengine::VideoPortClockInfo clock = videoengine::pjmedia_vid_port_clock_info(port);
    EXPECT_TRUE(clock.running);
    EXPECT_TRUE(clock.decoding);
    EXPECT_EQ(clock.clockRate, 180000) << "twice the stream's 90,000";
    EXPECT_EQ(clock.intervalUs, 22222) << "a 15-a-second line's port ticks 45 times a second";
    EXPECT_EQ(videoengine::pjmedia_vid_port_get_dev_stream(port)->render, stream->renderDevice());

    // The far camera's pictures are decoded on the port's clock.
    std::atomic<int> pictures{0};
    stream->setPictureTap([&](const video::VideoFrame&) { ++pictures; });
    EXPECT_TRUE(waitFor([&] { return pictures > 20; }, 20)) << "pictures from the far camera: " << pictures.load();
    EXPECT_EQ(threadsNamed("viddecode"), 0) << "a stream decoding on its own thread";
    EXPECT_GT(videoengine::pjmedia_vid_port_clock_info(port).ticks, 20u);

    // The camera's capture window: its tee feeds the line and the passive renderer, which drops.
    const int camera = video::CameraCatalog::defaultCamera();
    const auto window = video::CaptureWindows::shared().find(camera);
    ASSERT_TRUE(window) << "no capture window for camera " << camera;
    auto* passive = dynamic_cast<videoengine::VideoPassivePort*>(window->passivePort());
    ASSERT_TRUE(passive);
    EXPECT_EQ(videoengine::LayoutState::shared().vidCallStarted.load(), 1);
    EXPECT_TRUE(waitFor([&] { return passive->dropped() > 5; }, 20)) << passive->dropped();
    EXPECT_EQ(passive->shown(), 0u) << "a picture reached the preview's renderer during the call";
    EXPECT_EQ(window->tee().destinationCount(), 3u) << "the main and slides lines' streams and the renderer";

    EXPECT_EQ(hangcall(callId, 1), 1);
    ASSERT_TRUE(far.waitForExit(30)) << far.output();
    EXPECT_TRUE(waitFor([&] { return !video::CaptureWindows::shared().find(camera); }, 10))
        << "the capture window outlived its last use";
    EXPECT_EQ(threadsNamed("vidportclk"), 0) << "a render port's clock outlived the call";
}

// The camera preview and the calls' sending lines share the camera's
// capture window: started before two calls one after the other, the preview
// keeps the window, each call's stream joins its tee and leaves it at the
// hang-up, and the camera is opened once; the preview's end closes it.
TEST_F(EngineCallTest, ThePreviewAndTwoCallsOpenTheCameraOnce)
{
    plat::log::Capture log;
    ASSERT_EQ(show_preview_window(), 1);
    const int camera = video::CameraCatalog::defaultCamera();
    auto window = video::CaptureWindows::shared().find(camera);
    ASSERT_TRUE(window) << "the preview made no capture window";
    for (int call = 0; call < 2; ++call) {
        Events::shared().clear();  // the incoming call looked for is this one
        PeerProcess far;
        const int callId = answerACallFrom(far);
        ASSERT_GE(callId, 0) << far.output();
        EXPECT_EQ(video::CaptureWindows::shared().find(camera), window) << "call " << call << " made a window of its own";
        EXPECT_TRUE(waitFor([&] { return window->tee().destinationCount() == 3; }, 10))
            << "the call's two lines and the preview's renderer: " << window->tee().destinationCount();
        EXPECT_EQ(hangcall(callId, 1), 1);
        ASSERT_TRUE(far.waitForExit(30)) << far.output();
        EXPECT_TRUE(waitFor([&] { return log.count("render port destroyed") == size_t(2 * (call + 1)); }, 10))
            << log.joined();
        EXPECT_EQ(window->tee().destinationCount(), 1u) << "a stream stayed on the tee after the hang-up";
    }
    EXPECT_EQ(log.count("render port stopped"), 4u);
    EXPECT_EQ(log.count("render port disconnected"), 4u);
    EXPECT_EQ(log.count("capture port destroyed"), 0u) << "the preview still shows the camera";
    window.reset();
    ASSERT_EQ(hide_preview_window(), 1);
    EXPECT_FALSE(video::CaptureWindows::shared().find(camera));
    EXPECT_EQ(log.count("capture port destroyed"), 1u);
    EXPECT_EQ(log.count("opened for capture"), 1u) << log.joined();
}

// A camera that cannot be opened leaves the call's lines without a capture
// window: the call goes on (its pictures still arrive and are decoded on the
// render port's clock), and the log says why the line sends nothing.
TEST_F(EngineCallTest, ACameraThatCannotBeOpenedLeavesTheCallRunningWithALogLine)
{
    plat::UserDefaults::standard().set(
        video::kVirtualCamerasKey,
        plat::Value::array({plat::Value{{"name", "Broken Camera"}, {"pattern", "nosuchsource=size=640x360"}}}));
    plat::log::Capture log;
    PeerProcess far;
    const int callId = answerACallFrom(far);
    ASSERT_GE(callId, 0) << far.output();
    auto* stream = mainStreamOf(callId);
    ASSERT_TRUE(stream && stream->decodingPort());
    std::atomic<int> pictures{0};
    stream->setPictureTap([&](const video::VideoFrame&) { ++pictures; });
    EXPECT_TRUE(waitFor([&] { return pictures > 5; }, 20)) << "the far camera's pictures stopped";
    EXPECT_TRUE(log.contains("sends nothing: the camera's capture port was not made")) << log.joined();
    EXPECT_FALSE(video::CaptureWindows::shared().find(video::CameraCatalog::defaultCamera()));
    EXPECT_EQ(hangcall(callId, 1), 1);
    ASSERT_TRUE(far.waitForExit(30)) << far.output();
}
