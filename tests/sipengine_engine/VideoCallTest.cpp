// Video calls through kamailio under Xvfb: two video lines marked main and
// slides, windows placed by the orientation table, cameras switched, the
// stream operations, and the call-level video operations without a stream.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <regex>

#include "DisplayAndProxy.h"
#include "EngineRecorder.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/engine/BufferRing.h"
#include "sipengine/engine/CallControl.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/CallVideo.h"
#include "sipengine/engine/Codecs.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "sipengine/engine/VideoDevices.h"
#include "sipengine/video/CameraCatalog.h"
#include "sipengine/video/RenderDevice.h"
#include "sipengine/video/VideoWindowTable.h"
#include "testsupport/Kamailio.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/Xvfb.h"
#include "testsupport/SilentSoundDevices.h"

using namespace lumoro;
using namespace enginetest;

namespace {

// Returns all that has been written to the stream so far. The flush pushes out buffered output and
// the rewind goes back to the start, so the same handle can be written by the engine and then read
// here. The read loop ends at the first zero-byte read, which leaves the position at the end of
// the file.
std::string readWholeFile(FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, got);
    return text;
}

// The mean colour of a region of a screenshot, from ImageMagick.
struct Colour {
    double r = 0, g = 0, b = 0;
    // Adds up the absolute differences of the three channels, so with channels of 0 to 255 the
    // result runs from 0 to 765. For example (10, 20, 30) against (40, 20, 10) gives 30 + 0 + 20 =
    // 50. The thresholds in the camera test are in this unit.
    double distance(const Colour& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};
Colour meanColour(const std::filesystem::path& shot, int x, int y, int w, int h)
{
    // The region is cropped, then squeezed to a single pixel, which averages it; the "!" makes
    // ImageMagick ignore the aspect ratio. The three channels are printed scaled to 0 to 255 for
    // the sscanf below. Output that does not parse leaves the channels at zero.
    const auto out = testsupport::runCommand("convert '" + shot.string() + "' -crop " + std::to_string(w) + "x" +
                                             std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                                             " -resize 1x1! -format '%[fx:255*r] %[fx:255*g] %[fx:255*b]' info: 2>&1");
    Colour c;
    std::sscanf(out.output.c_str(), "%lf %lf %lf", &c.r, &c.g, &c.b);
    return c;
}

// Looks the window up by its id in the process-wide table, which serves our end and the far end
// alike. The ASSERT needs a void function and leaves only this helper, so the calling test goes on
// after a missing window, marked as failed.
void placeWindow(int id, int x, int y, int w, int h)
{
    auto window = video::VideoWindowTable::shared().get(id);
    ASSERT_TRUE(window) << id;
    window->setSize(w, h);
    window->setPosition(x, y);
}

// Keeps the order of the call's media lines but leaves out the others, so an index into the result
// counts video lines only. In the calls made here, entry 0 is the main video and entry 1 the
// slides.
std::vector<stack::MediaLineInfo> videoEntries(const stack::CallInfo& info)
{
    std::vector<stack::MediaLineInfo> out;
    for (const auto& line : info.media) {
        if (line.type == "video") out.push_back(line);
    }
    return out;
}

// Holds one display, one proxy, one registered far end and one registered engine for all the tests
// of the suite. Each test makes its own call from the far end and hangs it up again, and puts back
// the devices it changed, because the next test meets the same engine and far end.
class VideoCallTest : public ::testing::Test {
protected:
    // Brings things up in the order they depend on each other: display and proxy, event recorder
    // and silent sound devices, the far end, then the engine's own registration. A step that fails
    // leaves its reason in setupError_ and returns early; SetUp then skips or fails each test with
    // it, so no test runs on a half-built suite.
    static void SetUpTestSuite()
    {
        setupError_ = startDisplayAndProxy(
            xvfb_, kamailio_,
            plat::Value::array({plat::Value{{"name", "FaceTime HD Camera"}, {"pattern", "testsrc2=size=320x240:rate=15"}},
                                plat::Value{{"name", "Back Camera"}, {"pattern", "smptebars=size=320x240:rate=15"}}}));
        if (!setupError_.empty()) return;
        EngineRecorder::shared().install();
        testsupport::useSilentSoundDevices();
        far_ = new FarEnd();
        far_->mediaConfig.mainVideo = {320, 240, 15, 300000, "42e01f"};
        if (!far_->start("bob", kamailio_->domain(), kamailio_->registrar("udp"), kamailio_->proxy("udp"),
                         kamailio_->password())) {
            setupError_ = "far end did not register";
            return;
        }
        const std::string port = std::to_string(kamailio_->udpPort());
        mainVideoSettings().p2p = 0;
        // A zero from setupuac does not yet mean that the account is registered. The outcome
        // arrives later as an onRegisterStatus event whose parameter 1 is "200", and the
        // short-circuit means it is awaited only when setupuac itself succeeded.
        if (setupuac(0, "alice", kamailio_->password().c_str(), kamailio_->domain().c_str(), "127.0.0.1", 1, "alice",
                     "UDP", port.c_str(), "") != 0 ||
            !EngineRecorder::shared().waitFor("onRegisterStatus", 1, "200", nullptr, 5)) {
            setupError_ = "engine did not register";
            return;
        }
        videoSetSettings(320, 240, 15, 0);
    }
    // Stops the engine and then the far end while the proxy still runs, and the proxy and display
    // last. After an early return from the set-up far_ may still be null, which delete accepts.
    static void TearDownTestSuite()
    {
        teardownuac();
        // The video settings belong to the process, not to this suite, so the value changed in the
        // set-up is put back for tests that run later.
        mainVideoSettings().p2p = 1;
        engine_set_sound_device_catalog({});
        delete far_;
        far_ = nullptr;
        stopDisplayAndProxy(xvfb_, kamailio_);
    }
    void SetUp() override
    {
        if (setupError_ == "skip") GTEST_SKIP() << "Xvfb or kamailio is not installed";
        ASSERT_TRUE(setupError_.empty()) << setupError_;
        // The recorder is shared by the whole process. Without clearing it, a wait for "confirmed"
        // or "disconnected" could be met by an event left over from the previous test's call.
        EngineRecorder::shared().clear();
    }

    // The far end calls us with main and slides; we answer with video.
    int answeredVideoCall(int& farCall)
    {
        // Fills farCall with the far end's id for the call and returns ours, which is a different
        // number. It returns -1 when no call comes in. Being a non-void function it can use only
        // EXPECT, so callers must check the returned id with an ASSERT before they go on.
        EXPECT_EQ(far_->endpoint.callMake(far_->accountId, "sip:alice@" + kamailio_->domain(), {}, &farCall, 2), 0);
        Event incoming;
        if (!EngineRecorder::shared().waitFor("onIncomingCall", 1, "", &incoming)) return -1;
        // Parameter 2 of onIncomingCall carries our call id as text; the later engine calls all
        // need this id.
        const int callId = std::stoi(incoming.params[2]);
        EXPECT_EQ(incoming.params[4], "2");
        EXPECT_EQ(answercall(callId, 200, 1), 1);
        EXPECT_TRUE(EngineRecorder::shared().waitFor("onCallState", 1, "confirmed", nullptr, 5));
        return callId;
    }

    // The call's video entries once `ready` holds for them (within 10 s); empty when it never does.
    static std::vector<stack::MediaLineInfo> videoWhen(
        int callId, const std::function<bool(const std::vector<stack::MediaLineInfo>&)>& ready)
    {
        // The snapshot is refreshed on every poll and kept outside the lambda. The entries
        // returned are therefore the very ones that satisfied `ready`, not the result of a second
        // query that might already differ.
        stack::CallInfo info;
        const bool came = testsupport::pumpUntil([&] {
            pjsua_call_get_info(callId, &info);
            return ready(videoEntries(info));
        }, 10);
        return came ? videoEntries(info) : std::vector<stack::MediaLineInfo>{};
    }

    static testsupport::Xvfb* xvfb_;
    static testsupport::Kamailio* kamailio_;
    static FarEnd* far_;
    // Empty means that the set-up succeeded, "skip" means that the display or proxy is not
    // installed, and other text is the reason for a failure.
    static std::string setupError_;
};

testsupport::Xvfb* VideoCallTest::xvfb_ = nullptr;
testsupport::Kamailio* VideoCallTest::kamailio_ = nullptr;
FarEnd* VideoCallTest::far_ = nullptr;
std::string VideoCallTest::setupError_;

TEST_F(VideoCallTest, MainAndSlidesWindowsShowTheFarPatternAndSwitchCameraChangesIt)
{
    int farCall = -1;
    const int callId = answeredVideoCall(farCall);
    ASSERT_GE(callId, 0);
    // A negative window id means that the line has no window yet, so both lines are awaited before
    // their windows are looked up in the table.
    auto video = videoWhen(callId, [](const auto& lines) {
        return lines.size() == 2 && lines[0].windowId >= 0 && lines[1].windowId >= 0;
    });
    ASSERT_EQ(video.size(), 2u);
    EXPECT_EQ(video[0].subType, 1);
    EXPECT_EQ(video[1].subType, 2);
    EXPECT_EQ(video[0].captureDevice, 0);
    // Both windows draw pictures; video is ready once the session knows its window.
    // Without the conference engine they are the stack's own windows.
    auto main = std::dynamic_pointer_cast<video::RenderDevice>(video::VideoWindowTable::shared().get(video[0].windowId));
    auto slides = std::dynamic_pointer_cast<video::RenderDevice>(video::VideoWindowTable::shared().get(video[1].windowId));
    // The cast gives null both when the table has no such id and when the window is not a
    // RenderDevice, so this one check covers both cases.
    ASSERT_TRUE(main && slides);
    // More than five frames on each window shows a running stream rather than one first picture.
    // The counts are streamed into the message to tell which of the two lines stalled.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return main->framesPresented() > 5 && slides->framesPresented() > 5; }, 15))
        << "main " << main->framesPresented() << ", slides " << slides->framesPresented();
    EXPECT_EQ(getVideoStarted(callId), 1);
    EXPECT_EQ(get_session(callId)->video_win_id, video[0].windowId);

    // The main window goes where the orientation table says; the slides beside it.
    setViewScreenOrientationPosAndSize(2, 320, 240, 0, 0);
    switchVideoScreenOrientation(callId, 2);
    placeWindow(video[1].windowId, 340, 0, 320, 240);
    // The far end's windows below ours, to watch our camera.
    stack::CallInfo farInfo;
    // The far end has its own call id and its own view of the lines, so its windows are awaited
    // separately. The last snapshot in farInfo then supplies the ids for placing them.
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        far_->endpoint.callGetInfo(farCall, &farInfo);
        const auto lines = videoEntries(farInfo);
        return lines.size() == 2 && lines[0].windowId >= 0;
    }, 10));
    placeWindow(videoEntries(farInfo)[0].windowId, 0, 300, 320, 240);
    placeWindow(videoEntries(farInfo)[1].windowId, 340, 300, 320, 240);
    // Gives the moved windows time to be drawn in their new places before the geometry is read and
    // the screenshot taken.
    testsupport::pumpFor(1.0);
    const auto geometry = main->geometry();
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, 320);
    EXPECT_EQ(geometry->height, 240);

    testsupport::TempDir dir;
    const auto before = dir / "before.png", after = dir / "after.png";
    ASSERT_TRUE(xvfb_->screenshot(before));
    // The four windows fill two rows: x from 0 to 320 and from 340 to 660, y from 0 to 240 and
    // from 300 to 540. The patch from (700, 600) to (800, 700) lies outside them all and so gives
    // the bare background.
    const Colour background = meanColour(before, 700, 600, 100, 100);
    const Colour ourMain = meanColour(before, 0, 0, 320, 240);
    const Colour ourSlides = meanColour(before, 340, 0, 320, 240);
    const Colour farMainBefore = meanColour(before, 0, 300, 320, 240);
    // The far end sends its first camera (testsrc2) on both lines: both our windows show it.
    EXPECT_GT(ourMain.distance(background), 30);
    EXPECT_LT(ourMain.distance(ourSlides), 30);

    EXPECT_EQ(SwitchCamera(callId, 0), 0);  // "Back Camera": SMPTE bars
    // Waits until our line reports capture device 1. The pause after it lets pictures from the new
    // camera travel through encoder, network and decoder to the far end's window before the second
    // screenshot.
    ASSERT_FALSE(videoWhen(callId, [](const auto& lines) { return !lines.empty() && lines[0].captureDevice == 1; }).empty());
    testsupport::pumpFor(1.5);
    ASSERT_TRUE(xvfb_->screenshot(after));
    const Colour farMainAfter = meanColour(after, 0, 300, 320, 240);
    EXPECT_GT(farMainAfter.distance(farMainBefore), 30) << "the far end still sees the first camera";
    const Colour ourMainAfter = meanColour(after, 0, 0, 320, 240);
    // What we see of the far end stays: its moving pattern drifts by under 10
    // between screenshots (up to about 30 on a loaded machine), while a switch
    // to the bars moves the mean colour by about 85.
    EXPECT_LT(ourMainAfter.distance(ourMain), 45);
    std::filesystem::copy_file(after, testsupport::sandboxHome() / "video-call.png",
                               std::filesystem::copy_options::overwrite_existing);
    // The test ends only after the disconnect event has been waited for, so that the next test
    // does not start while this call is still being taken down. The result of the wait is not
    // checked.
    EXPECT_EQ(hangcall(callId, 1), 1);
    EngineRecorder::shared().waitFor("onCallState", 1, "disconnected", nullptr, 5);
}

TEST_F(VideoCallTest, ThirdLineIsUnmarkedAndAddedSlidesTakeTheSecondaryCamera)
{
    int farCall = -1;
    const int callId = answeredVideoCall(farCall);
    ASSERT_GE(callId, 0);
    // Operation 0 and an unknown call both give 70004, while operation 9 on a live call gives
    // 70013. All three calls are refused, so the line count of two that the next steps build on is
    // unchanged.
    EXPECT_EQ(pjsua_call_set_vid_strm(callId, 0, nullptr), 70004);
    EXPECT_EQ(pjsua_call_set_vid_strm(callId, 9, nullptr), 70013);
    EXPECT_EQ(pjsua_call_set_vid_strm(10001, 1, nullptr), 70004);

    // The far end adds slides from its secondary camera (default -1: the default camera).
    testsupport::pumpFor(0.3);
    // Operation 8 adds a video line. The call grows from two to three lines at both ends, and each
    // end is polled on its own because the new line has to be negotiated first.
    ASSERT_EQ(far_->endpoint.callSetVidStrm(farCall, 8, nullptr), 0);
    stack::CallInfo info;
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        pjsua_call_get_info(callId, &info);
        return videoEntries(info).size() == 3 && videoEntries(info)[2].windowId >= 0;
    }, 10));
    auto video = videoEntries(info);
    EXPECT_EQ(video[0].subType, 1);
    EXPECT_EQ(video[1].subType, 2);
    // The added line carries no mark on our side, although the far end added it as slides; the
    // first two keep their marks 1 and 2.
    EXPECT_EQ(video[2].subType, 0);
    stack::CallInfo farInfo;
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        far_->endpoint.callGetInfo(farCall, &farInfo);
        return videoEntries(farInfo).size() == 3 && videoEntries(farInfo)[2].captureDevice >= 0;
    }, 10));
    EXPECT_EQ(videoEntries(farInfo)[2].captureDevice, 0);

    // Secondary device 0 means the account's own capture device.
    ASSERT_EQ(far_->endpoint.accSetVideoCaptureDevice(far_->accountId, 1, 0), 0);
    testsupport::pumpFor(0.3);
    ASSERT_EQ(far_->endpoint.callSetVidStrm(farCall, 8, nullptr), 0);
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        far_->endpoint.callGetInfo(farCall, &farInfo);
        return videoEntries(farInfo).size() == 4 && videoEntries(farInfo)[3].captureDevice >= 0;
    }, 10));
    // The account's capture device was set to 1 and its secondary device to 0. The new line
    // captures from 1, which shows that 0 is not taken as a device number here; otherwise this
    // would be device 0.
    EXPECT_EQ(videoEntries(farInfo)[3].captureDevice, 1);
    // The far end is shared by the suite, so its account goes back to the default devices before
    // the next test makes a call with it.
    far_->endpoint.accSetVideoCaptureDevice(far_->accountId, -1, -1);

    // A peer's key-frame request (SIP INFO picture_fast_update) is answered, not refused.
    EXPECT_EQ(far_->endpoint.mediaApplyXmlControl(farCall, "<picture_fast_update/>"), 0);
    int64_t last = -100000;
    EXPECT_EQ(far_->endpoint.requestKeyframe(farCall, last), 0);
    // The zero returned by requestKeyframe is the far end's own result. How our end answered is
    // read from the proxy's log, through which the request and its reply pass.
    EXPECT_TRUE(kamailio_->waitForLog("REPLY 200", 3));
    EXPECT_EQ(kamailio_->log().find("REPLY 400"), std::string::npos);
    EXPECT_EQ(hangcall(callId, 1), 1);
    EngineRecorder::shared().waitFor("onCallState", 1, "disconnected", nullptr, 5);
}

TEST_F(VideoCallTest, StreamControlNeedsReadyVideo)
{
    int farCall = -1;
    const int callId = answeredVideoCall(farCall);
    ASSERT_GE(callId, 0);
    // The operations below act on the session's video stream, so the test waits until the engine
    // reports video as started; right after "confirmed" it may not be.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return getVideoStarted(callId) == 1; }, 10));
    EXPECT_EQ(startSendVideo(callId), 0);
    EXPECT_EQ(CloseCamera(callId, 1), 0);
    EXPECT_EQ(SendStream(callId, 0), 0);
    EXPECT_EQ(attach_remote_camera(callId), 1);
    // No call has the id 77, so the result is 1, against 0 for the live call above.
    EXPECT_EQ(startSendVideo(77), 1);  // no session
    char address[64] = {};
    int port = 0;
    // Address and port start out empty and zero, so the checks show that the call filled them in.
    // The address is the loopback one that was given to setupuac.
    EXPECT_EQ(get_local_vid_stream_ip_and_port(callId, address, &port), 0);
    EXPECT_STREQ(address, "127.0.0.1");
    EXPECT_GT(port, 0);
    EXPECT_EQ(hangcall(callId, 1), 1);
    EngineRecorder::shared().waitFor("onCallState", 1, "disconnected", nullptr, 5);
}

// The device chosen before a call is the camera its video lines capture
// from the start; the device list goes on past the two cameras with four
// that are not cameras.
TEST_F(VideoCallTest, TheChosenVideoDeviceIsTheCameraOfTheNextCallsLines)
{
    // Two cameras and four other devices make six, so the valid indexes are 0 to 5. Index 2 is the
    // first that is not a camera, and index 6, one past the end, gives an empty name.
    ASSERT_EQ(getCameraCount(), 6);
    EXPECT_STREQ(getCameraName(1), "Back Camera");
    EXPECT_STREQ(getCameraName(2), video::kRendererName);
    EXPECT_STREQ(getCameraName(6), "");
    setVideoDevice(1);
    EXPECT_EQ(getVideoDevice(), 1);
    int farCall = -1;
    const int callId = answeredVideoCall(farCall);
    ASSERT_GE(callId, 0);
    const auto video = videoWhen(callId, [](const auto& lines) { return !lines.empty() && lines[0].captureDevice >= 0; });
    ASSERT_FALSE(video.empty());
    EXPECT_EQ(video[0].captureDevice, 1);
    // The chosen device outlives the call. It is put back to 0 because another test in the suite
    // expects its main line to capture from device 0.
    setVideoDevice(0);
    EXPECT_EQ(hangcall(callId, 1), 1);
    EngineRecorder::shared().waitFor("onCallState", 1, "disconnected", nullptr, 5);
}

}  // namespace

TEST(CallVideo, EveryOperationWithoutAStreamLogsAndAnswersItsNoStreamValue)
{
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    // The file is read straight after the calls, without waiting, so the log lines must not depend
    // on a background thread to reach it.
    if (log_writter_thread_running()) stopLogWritterThread();  // an earlier set-up started it
    setTraceOutput(out);
    const int id = 10001;
    // The handle and the value start as something other than null and zero, so the checks after
    // the loop can tell an output that was cleared from one that was never touched.
    void* handle = reinterpret_cast<void*>(1);
    int value = 7;
    struct Case {
        const char* name;
        std::function<int()> call;
        int expected;
    };
    // Each name serves both as the failure message and as the log text to look for. Functions that
    // return nothing are wrapped to give 0, so for them it is the log line that counts.
    const std::vector<Case> cases = {
        {"pjsua_vid_win_get_stream", [&] { return pjsua_vid_win_get_stream(id, &handle); }, 70004},
        {"pjsua_vid_get_display_fps", [&] { return pjsua_vid_get_display_fps(id, &value) + value; }, 0},
        {"pjsua_vid_has_primary_vid_stream", [&] { return pjsua_vid_has_primary_vid_stream(id); }, 0},
        {"pjsua_vid_get_is_primary", [&] { return pjsua_vid_get_is_primary(id); }, 0},
        {"pjsua_vid_stream_set_enabled_follow_active_talker", [&] { return pjsua_vid_stream_set_enabled_follow_active_talker(id, 1); }, 0},
        {"pjsua_vid_stream_set_active_talker", [&] { return pjsua_vid_stream_set_active_talker(id, 1); }, 0},
        {"pjsua_vid_fix_speaker_screen", [&] { return pjsua_vid_fix_speaker_screen(id, 40); }, 0},
        {"pjsua_vid_get_speaker_screen_index", [&] { return pjsua_vid_get_speaker_screen_index(id, &value); }, 0},
        {"pjsua_vid_start_ds", [&] { return pjsua_vid_start_ds(id); }, 0},
        {"pjsua_vid_stop_ds", [&] { return pjsua_vid_stop_ds(id); }, 0},
        {"pjsua_vid_set_ds_image", [&] { return pjsua_vid_set_ds_image(id, 2, nullptr, 0, 0, 0); }, 0},
        {"pjsua_vid_start_remote_frame", [&] { return pjsua_vid_start_remote_frame(id); }, 0},
        {"pjsua_vid_stop_remote_frame", [&] { return pjsua_vid_stop_remote_frame(id); }, 0},
        {"pjsua_vid_put_encoded_frame", [&] { return pjsua_vid_put_encoded_frame(id, nullptr, 0); }, 0},
        {"pjsua_vid_put_encoded_frame_2, get vid stream is NULL, call_id: 10001", [&] { return pjsua_vid_put_encoded_frame_2(id, nullptr, 0); }, 0},
        {"pjsua_vid_stream_reg_enc_data_cb", [&] { return pjsua_vid_stream_reg_enc_data_cb(id, nullptr); }, 0},
        {"pjsua_vid_stream_reg_dec_data_cb", [&] { return pjsua_vid_stream_reg_dec_data_cb(id, nullptr); }, 0},
        {"pjsua_vid_stream_set_fec_package_interval", [&] { return pjsua_vid_stream_set_fec_package_interval(id, 3); }, 0},
        {"pjsua_vid_stream_set_rtsp_count", [&] { return pjsua_vid_stream_set_rtsp_count(id, 4); }, 0},
        {"pjsua_vid_stream_set_customer_data_callback", [&] { return pjsua_vid_stream_set_customer_data_callback(id, nullptr); }, 0},
        {"pjsua_vid_send_req_stream_info", [&] { return pjsua_vid_send_req_stream_info(id); }, 0},
        {"pjsua_vid_send_req_show_stream", [&] { return pjsua_vid_send_req_show_stream(id, 1, 1); }, 0},
        {"pjsua_vid_send_user_custom_data_frame", [&] { return pjsua_vid_send_user_custom_data_frame(id, {}); }, 0},
        {"pjsua_vid_set_is_downstream", [&] { return pjsua_vid_set_is_downstream(id, 1); }, 0},
        {"pjsua_vid_set_encode_size", [&] { return pjsua_vid_set_encode_size(id, 2); }, 0},
        {"pjsua_vid_send_existing_participant_info", [&] { pjsua_vid_send_existing_participant_info(id); return 0; }, 0},
        {"pjsua_vid_send_switch_upstream_request", [&] { pjsua_vid_send_switch_upstream_request(id, "user"); return 0; }, 0},
        {"pjsua_vid_set_video_label", [&] { return pjsua_vid_set_video_label(id, "label"); }, 0},
        {"pjsua_vid_send_call_action_command", [&] { pjsua_vid_send_call_action_command(id, 1, 2, "all"); return 0; }, 0},
        {"pjsua_vid_set_is_conf", [&] { pjsua_vid_set_is_conf(id, 1); return 0; }, 0},
        {"pjsua_vid_stream_pause_send_vid", [&] { return pjsua_vid_stream_pause_send_vid(id, 1); }, 0},
        {"pjsua_vid_stream_set_keyframe_status_callback", [&] { return pjsua_vid_stream_set_keyframe_status_callback(id, nullptr); }, 0},
        {"pjsua_vid_send_presenter_request", [&] { pjsua_vid_send_presenter_request(id, 1); return 0; }, 0},
        {"pjsua_vid_set_audio_only_stream", [&] { return pjsua_vid_set_audio_only_stream(id, 1); }, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.name;
    }
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(value, 0);
    const std::string text = readWholeFile(out);
    for (const auto& c : cases) {
        // A name with a comma is already the full text to find; the others get the common ending,
        // as in "pjsua_vid_start_ds, get vid stream is NULL". The comma right after the name keeps
        // pjsua_vid_put_encoded_frame from being matched by the line of its "_2" variant.
        const std::string line = std::strchr(c.name, ',') ? c.name : std::string(c.name) + ", get vid stream is NULL\n";
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    // The trace output is detached before the file is closed, so that later log lines are not
    // written to a closed stream.
    setTraceOutput(nullptr);
    std::fclose(out);
}

TEST(VideoDevices, SettingsOrientationAndTheStreamingFrameHook)
{
    // The codec name is matched without regard to case: set as "h264", read back as "H264". VP9 is
    // not a known codec, so setting it stores nothing, reads as -1 and leaves the H264 priority
    // alone.
    setVideoCodec("h264", 100);
    EXPECT_EQ(videoCodecPriority("H264"), 100);
    setVideoCodec("VP9", 5);
    EXPECT_EQ(videoCodecPriority("VP9"), -1);
    EXPECT_EQ(videoCodecPriority("H264"), 100);
    setVideoCodec("H264", 200);

    FILE* out = std::tmpfile();
    if (log_writter_thread_running()) stopLogWritterThread();
    setTraceOutput(out);
    setViewScreenOrientationPosAndSize(3, 1, 2, 3, 4);
    switchVideoScreenOrientation(0, 4);
    switchVideoScreenOrientation(0, -1);
    EXPECT_EQ(readWholeFile(out).find("switchVideoScreenOrientation"), std::string::npos);
    // Row 3 was given width 1, height 2, x 3 and y 4, four different numbers, so a mix-up of the
    // argument order would show here.
    EXPECT_EQ(orientationWindow(3).x, 3);
    setTraceOutput(nullptr);
    std::fclose(out);

    // The hook takes nothing until a streaming feature gives it a ring and clears a stop flag.
    BufferPool pool;
    gqueue big;
    // The ring has three buffers of 3,110,400 bytes, and the frame data is one byte longer, so the
    // same data serves for a frame that just fits and for one that is a byte too large.
    init_data_buf_queue(&big, 3, 3110400, &pool);
    std::vector<uint8_t> frame(3110401, 7);
    set_streaming_frame_ring(&big);
    vid_cap_frame_callback(frame.data(), 3110400, 5);
    // A ring alone is not enough: the stop flags are still set, so the frame is dropped. Clearing
    // one of the two flags lets the next frame in, and the count becomes 1.
    EXPECT_EQ(get_queue_count(&big), 0);
    set_streaming_stop_flags(1, 0);
    vid_cap_frame_callback(frame.data(), 3110400, 5);
    EXPECT_EQ(get_queue_count(&big), 1);
    vid_cap_frame_callback(frame.data(), 3110401, 5);
    EXPECT_EQ(get_queue_count(&big), 1);
    // A ring of 700,000-byte buffers refuses a frame larger than its buffers.
    gqueue small;
    init_vid_encoded_buf_queue(&small, 3, &pool);
    set_streaming_frame_ring(&small);
    vid_cap_frame_callback(frame.data(), 700000, 1);
    vid_cap_frame_callback(frame.data(), 700001, 1);
    EXPECT_EQ(get_queue_count(&small), 1);
    // Taking the buffer out proves which of the two frames was kept: the one of exactly 700,000
    // bytes.
    auto* kept = static_cast<FrameBuffer*>(gdequeue(&small));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->length, 700000);
    // The hook holds a pointer to a local queue, so it must be taken away before the queues and
    // the pool go out of scope. Setting both stop flags returns the hook to its idle state.
    set_streaming_frame_ring(nullptr);
    set_streaming_stop_flags(1, 1);

    alloc_main_codec();
    EXPECT_EQ(main_codec_is_open(), 1);
    dealloc_main_codec();
    EXPECT_EQ(main_codec_is_open(), 0);
}
