// IP cameras over RTSP: the camera table's rules, the preview fed by a
// loopback RTSP server into the viewer's slots, the restart of a camera
// whose server went away, and RTSP servers that answer garbage or stall.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>

#include "TraceCapture.h"
#include "XCloseRequest.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/CameraDiscovery.h"
#include "sipengine/engine/CameraViewer.h"
#include "sipengine/engine/RtspCameras.h"
#include "sipengine/engine/RtspClient.h"
#include "sipengine/video/H264Encoder.h"
#include "sipengine/video/H264Nal.h"
#include "benchsupport/ResidentPeak.h"
#include "testsupport/RtspSource.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/Xvfb.h"

using namespace lumoro;
using namespace enginetest;

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::waitFor;

void stopPreview()
{
    stopOnvifPreview();
    waitFor([] { return getOnvifPreviewStatus() == 0; }, 10);
    reset_rtsp_camera();
}

TEST(RtspCameraTable, OnlyThePathOrQueryOfAnAddressAsksForH265)
{
    const struct {
        const char* address;
        bool h265;
    } cases[] = {
        {"rtsp://127.0.0.1:41265/stream", false},  // the port is no codec
        {"rtsp://cam265.local/stream", false},
        {"rtsp://user:pw265@10.0.0.7/stream", false},
        {"rtsp://10.0.0.7:554", false},
        {"rtsp://10.0.0.7:554/h265/main", true},
        {"rtsp://10.0.0.7/stream?codec=265", true},
    };
    for (const auto& c : cases) EXPECT_EQ(rtspAddressNamesH265(c.address), c.h265) << c.address;
}

TEST(RtspCameraTable, AddressesAreCheckedAndTheTableHoldsNine)
{
    reset_rtsp_camera();
    TraceCapture trace;
    struct Case {
        const char* address;
        int result;
    } cases[] = {
        {nullptr, 1},
        {"rtsp://a/b", 1},    // 10 characters
        {"rtsp://a/bc", 0},   // 11
        {"rtsp://a/bc", 1},   // already there
        {"rtsp://admin:s3cret@10.0.0.7:554/stream1", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(add_rtsp_camera(c.address), c.result) << (c.address ? c.address : "null");
    for (int i = get_rtsp_camera_count(); i < kRtspCameraMax; ++i)
        EXPECT_EQ(add_rtsp_camera(("rtsp://10.0.0.1/cam" + std::to_string(i)).c_str()), 0);
    EXPECT_EQ(add_rtsp_camera("rtsp://10.0.0.1/one-too-many"), 1);
    EXPECT_EQ(get_rtsp_camera_count(), kRtspCameraMax);
    EXPECT_EQ(get_rtsp_camera_address(1), "rtsp://admin:s3cret@10.0.0.7:554/stream1");
    const std::string log = trace.text();
    EXPECT_NE(log.find("add_rtsp_camera, too many camera, camera count: 9"), std::string::npos);
    EXPECT_NE(log.find("add_rtsp_camera, url already existing, skip"), std::string::npos);
    // The camera's user and password never reach the log.
    EXPECT_EQ(log.find("s3cret"), std::string::npos);
    EXPECT_NE(log.find("10.0.0.7:554/stream1"), std::string::npos);
    reset_rtsp_camera();
    EXPECT_EQ(get_rtsp_camera_count(), 0);
}

// Two cameras at 25 pictures a second, a key frame every second (the viewer
// lets the first 50 units of a start pass undecoded).
testsupport::RtspSource::Options cameraOn(const std::string& path, uint16_t port = 0, bool setsInBand = true)
{
    testsupport::RtspSource::Options options;
    options.path = path;
    options.framesPerSecond = 25;
    options.port = port;
    options.parameterSetsInBand = setsInBand;
    return options;
}

class RtspPreviewTest : public ::testing::Test {
protected:
    explicit RtspPreviewTest(bool setsInBand = true)
        : camera0_{cameraOn("/cam0", 0, setsInBand)}, camera1_{cameraOn("/cam1", 0, setsInBand)}
    {
    }

    void SetUp() override
    {
        if (!testsupport::RtspSource::available()) GTEST_SKIP() << "the GStreamer RTSP server is not installed";
        reset_rtsp_camera();
        ASSERT_TRUE(camera0_.start()) << camera0_.error();
        ASSERT_TRUE(camera1_.start()) << camera1_.error();
    }
    void TearDown() override
    {
        stopPreview();
        plat::UserDefaults::standard().remove(kRtspRestartAfterKey);
    }

    // Waits until the viewer slot has decoded `more` pictures past what it had.
    static bool picturesGrow(int slot, int64_t more, double seconds)
    {
        const int64_t from = onvif_viewer_slot(slot).pictures;
        return waitFor([&] { return onvif_viewer_slot(slot).pictures >= from + more; }, seconds);
    }

    testsupport::RtspSource camera0_;
    testsupport::RtspSource camera1_;
};

// Cameras whose parameter sets travel only in their description (the SDP's sprop-parameter-sets).
class RtspSetsInDescriptionTest : public RtspPreviewTest {
protected:
    RtspSetsInDescriptionTest() : RtspPreviewTest(false) {}
};

TEST_F(RtspPreviewTest, TwoCamerasFeedViewerSlotsZeroAndOne)
{
    const std::string list = camera0_.url() + "," + camera1_.url();
    EXPECT_NE(startOnvifPreview(list.c_str(), nullptr), 0);
    EXPECT_EQ(getOnvifPreviewStatus(), 1);
    EXPECT_EQ(get_rtsp_camera_count(), 2);
    EXPECT_EQ(get_rtsp_camera_address(0), camera0_.url());
    // A second start while it runs adds nothing.
    EXPECT_EQ(startOnvifPreview("rtsp://10.0.0.1/another", nullptr), 0);
    EXPECT_EQ(get_rtsp_camera_count(), 2);
    for (int slot : {0, 1}) {
        EXPECT_TRUE(picturesGrow(slot, 10, 30)) << "slot " << slot;
        EXPECT_EQ(onvif_viewer_slot(slot).width, 320) << "slot " << slot;
        EXPECT_EQ(onvif_viewer_slot(slot).height, 240) << "slot " << slot;
        // The viewer joined mid-stream: pictures from the first key frame it took.
        const CameraViewerSlot seen = onvif_viewer_slot(slot);
        EXPECT_GT(seen.firstKeyUnitMs, 0) << "slot " << slot;
        EXPECT_LE(seen.firstPictureMs - seen.firstKeyUnitMs, 2000) << "slot " << slot;
    }
    EXPECT_EQ(onvif_viewer_slot(2).pictures, 0);
    stopOnvifPreview();
    EXPECT_TRUE(waitFor([] { return getOnvifPreviewStatus() == 0; }, 10));
    EXPECT_TRUE(waitFor([] { return rtspclient_live_count() == 0; }, 10));
}

// The window manager's close of the preview's window (WM_DELETE_WINDOW: its
// close button, Alt+F4) ends the preview; a later start shows it again.
TEST_F(RtspPreviewTest, ClosingThePreviewWindowEndsThePreview)
{
    if (!testsupport::Xvfb::available()) GTEST_SKIP() << "Xvfb is not installed";
    testsupport::Xvfb xvfb;
    ASSERT_TRUE(xvfb.start(1600, 900)) << xvfb.error();
    ::setenv("DISPLAY", xvfb.display().c_str(), 1);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NE(startOnvifPreview(camera0_.url().c_str(), nullptr), 0);
        ASSERT_TRUE(picturesGrow(0, 10, 30));
        std::string id;
        ASSERT_TRUE(testsupport::pumpUntil([&] {
            const auto found = testsupport::runCommand(xvfb.env() + "xdotool search --name 'Camera preview' 2>/dev/null");
            id = found.output.substr(0, found.output.find('\n'));
            return !id.empty();
        }, 30));
        ASSERT_TRUE(askToClose(xvfb.display(), std::stoul(id)));
        EXPECT_TRUE(testsupport::pumpUntil([] { return getOnvifPreviewStatus() == 0; }, 15)) << "the close did not end the preview";
        EXPECT_TRUE(testsupport::pumpUntil([] { return rtspclient_live_count() == 0; }, 10));
        reset_rtsp_camera();
    }
    ::unsetenv("DISPLAY");
}

// A preview window destroyed from outside (xdotool windowkill ends the
// video windows' X connection) leaves the program working: the preview
// stops, and a later one runs and stops without a window.
TEST_F(RtspPreviewTest, APreviewWindowKilledFromOutsideStopsWithoutHanging)
{
    if (!testsupport::Xvfb::available()) GTEST_SKIP() << "Xvfb is not installed";
    testsupport::Xvfb xvfb;
    ASSERT_TRUE(xvfb.start(1600, 900)) << xvfb.error();
    ::setenv("DISPLAY", xvfb.display().c_str(), 1);
    auto previewWindow = [&] {
        std::string id;
        testsupport::pumpUntil([&] {
            const auto found = testsupport::runCommand(xvfb.env() + "xdotool search --name 'Camera preview' 2>/dev/null");
            id = found.output.substr(0, found.output.find('\n'));
            return !id.empty();
        }, 30);
        return id;
    };
    ASSERT_NE(startOnvifPreview(camera0_.url().c_str(), nullptr), 0);
    ASSERT_TRUE(picturesGrow(0, 10, 30));
    const std::string id = previewWindow();
    ASSERT_FALSE(id.empty());
    testsupport::runCommand(xvfb.env() + "xdotool windowkill " + id);
    testsupport::pumpUntil([] { return false; }, 0.5);  // pictures go on meanwhile
    stopOnvifPreview();
    EXPECT_TRUE(testsupport::pumpUntil([] { return getOnvifPreviewStatus() == 0; }, 15));
    EXPECT_TRUE(testsupport::pumpUntil([] { return rtspclient_live_count() == 0; }, 10));
    testsupport::pumpUntil([] { return false; }, 0.3);  // the window goes on the main thread
    reset_rtsp_camera();

    ASSERT_NE(startOnvifPreview(camera0_.url().c_str(), nullptr), 0);
    EXPECT_TRUE(picturesGrow(0, 10, 30));
    stopOnvifPreview();
    EXPECT_TRUE(testsupport::pumpUntil([] { return getOnvifPreviewStatus() == 0; }, 15));
    reset_rtsp_camera();
    ::unsetenv("DISPLAY");
}

// The viewer joins both streams in the middle and lets their first 50 units
// (about a second of the two, the description's parameter sets among them)
// pass undecoded: each slot still shows pictures from the first key frame it
// takes, with the sets it kept from the description (also when a loaded
// machine held the delivery back and the frame ring dropped them).
TEST_F(RtspSetsInDescriptionTest, BothSlotsShowPicturesWithinTwoSecondsOfTheFirstKeyFrame)
{
    for (const auto* camera : {&camera0_, &camera1_})
        ASSERT_NE(camera->sdp().find("sprop-parameter-sets="), std::string::npos) << camera->sdp();
    const std::string list = camera0_.url() + "," + camera1_.url();
    EXPECT_NE(startOnvifPreview(list.c_str(), nullptr), 0);
    for (int slot : {0, 1}) {
        EXPECT_TRUE(picturesGrow(slot, 10, 30)) << "slot " << slot;
        const CameraViewerSlot seen = onvif_viewer_slot(slot);
        ASSERT_GT(seen.firstKeyUnitMs, 0) << "slot " << slot;
        ASSERT_GT(seen.firstPictureMs, 0) << "slot " << slot;
        EXPECT_LE(seen.firstPictureMs - seen.firstKeyUnitMs, 2000) << "slot " << slot;
        EXPECT_EQ(seen.width, 320) << "slot " << slot;
        EXPECT_EQ(seen.height, 240) << "slot " << slot;
    }
}

// A camera's H.264 stream as its RTSP client hands it on when the parameter
// sets come only in the description: the sets alone first, then every
// picture without them.
struct DescribedCamera {
    std::vector<uint8_t> sets;
    std::vector<std::vector<uint8_t>> pictures;
};

DescribedCamera describedCamera(int count, int keyInterval)
{
    video::H264EncoderSettings settings;
    settings.width = 320;
    settings.height = 240;
    settings.keyInterval = keyInterval;
    settings.preset = "ultrafast";
    video::H264Encoder encoder;
    std::string error;
    DescribedCamera camera;
    if (!encoder.open(settings, error)) return camera;
    video::VideoFrame picture = video::VideoFrame::make(settings.width, settings.height);
    std::vector<video::EncodedPicture> encoded;
    for (int n = 0; n < count; ++n) {
        // A bar that moves, so that every picture differs from the one before.
        for (int row = 0; row < settings.height; ++row)
            for (int column = 0; column < settings.width; ++column)
                picture.y()[row * settings.width + column] = uint8_t(((column + 4 * n) / 16) % 2 ? 200 : 40);
        encoder.encode(picture.data.data(), n, false, encoded);
    }
    encoder.flush(encoded);
    for (const auto& unit : encoded) {
        std::vector<uint8_t> slices;
        for (const auto nal : video::h264::splitAnnexB(unit.annexB)) {
            const uint8_t type = video::h264::nalType(nal[0]);
            const bool set = type == video::h264::kSps || type == video::h264::kPps;
            if (set && camera.pictures.empty()) video::h264::appendUnit(camera.sets, nal);
            if (!set) video::h264::appendUnit(slices, nal);
        }
        camera.pictures.push_back(std::move(slices));
    }
    return camera;
}

// The frame ring between an RTSP client and the viewer, fed straight (no
// RTSP server): bursts far beyond its 20 frames stand for a delivery thread
// that a loaded machine holds back.
class RtspFrameRingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_rtsp_camera();
        // Slot 0's delivery thread runs once a camera takes the slot.
        ASSERT_EQ(add_rtsp_camera("rtsp://127.0.0.1:9/overrun"), 0);
        ASSERT_NE(start_onvif_viewer(0, nullptr, 0, 1), 0);
        camera_ = describedCamera(200, 10);
        ASSERT_FALSE(camera_.sets.empty());
        ASSERT_EQ(camera_.pictures.size(), 200u);
    }
    void TearDown() override
    {
        stop_onvif_viewer();
        reset_rtsp_camera();
    }
    static void put(const std::vector<uint8_t>& unit)
    {
        enqueue_rtsp_frame(kPreviewCallId, unit.data(), int(unit.size()), kRtspFrameVideo, 0);
    }
    // One picture in as the delivery thread takes the one before (the ring
    // keeps its newest frame until a newer one comes).
    static bool putAndWaitForTheOneBefore(const std::vector<uint8_t>& unit)
    {
        const int64_t before = onvif_viewer_slot(0).received;
        put(unit);
        return waitFor([&] { return onvif_viewer_slot(0).received > before; }, 15);
    }

    DescribedCamera camera_;
};

TEST_F(RtspFrameRingTest, ACameraWhoseSetsCameOnlyInItsDescriptionDecodesAfterTheRingOverran)
{
    // The description's sets, then 60 pictures at once: they overrun the ring.
    put(camera_.sets);
    for (size_t i = 0; i < 60; ++i) put(camera_.pictures[i]);
    // The rest at the pace the delivery thread takes them (past the 50 units
    // the viewer lets settle after its start).
    for (size_t i = 60; i < 140; ++i) ASSERT_TRUE(putAndWaitForTheOneBefore(camera_.pictures[i])) << "picture " << i;
    const CameraViewerSlot seen = onvif_viewer_slot(0);
    EXPECT_GT(seen.pictures, 0) << "errors " << seen.errors;
    EXPECT_GT(seen.firstKeyUnitMs, 0);
    EXPECT_EQ(seen.width, 320);
}

TEST_F(RtspFrameRingTest, AFullRingDropsItsOldestFramesAndKeepsTheNewest)
{
    put(camera_.sets);
    for (size_t i = 0; i < 80; ++i) ASSERT_TRUE(putAndWaitForTheOneBefore(camera_.pictures[i])) << "picture " << i;
    ASSERT_GT(onvif_viewer_slot(0).pictures, 0);
    // 41 pictures at once, twice the ring: the newest 19 stay queued and all
    // but the last of them go on to the viewer. A ring that lapped its reader
    // would have lost them all.
    const int64_t before = onvif_viewer_slot(0).received;
    for (size_t i = 80; i <= 120; ++i) put(camera_.pictures[i]);
    EXPECT_TRUE(waitFor([&] { return onvif_viewer_slot(0).received >= before + 18; }, 15))
        << "received " << onvif_viewer_slot(0).received - before;
    // Pictures go on from the next key picture after the gap.
    const int64_t pictures = onvif_viewer_slot(0).pictures;
    for (size_t i = 121; i < 160; ++i) ASSERT_TRUE(putAndWaitForTheOneBefore(camera_.pictures[i])) << "picture " << i;
    EXPECT_GE(onvif_viewer_slot(0).pictures, pictures + 20);
}

TEST_F(RtspPreviewTest, ACameraWhoseServerStoppedIsRestartedOnceAfterTheInterval)
{
    constexpr int kRestartAfterMs = 3000;
    plat::UserDefaults::standard().set(kRtspRestartAfterKey, int64_t(kRestartAfterMs));
    ASSERT_EQ(add_rtsp_camera(camera0_.url().c_str()), 0);
    startOnvifPreview(nullptr, nullptr);
    ASSERT_TRUE(picturesGrow(0, 5, 30));
    const int before = get_rtsp_camera_restarts(-2, 0);
    // The silence starts while the server shuts down, which a loaded machine may drag out.
    const auto stopping = Clock::now();
    camera0_.stop();
    auto restartCount = [](int count) {
        return waitFor([count] { return get_rtsp_camera_restarts(-2, 0) >= count; }, 60);
    };
    ASSERT_TRUE(restartCount(before + 1));
    const auto firstRestart = Clock::now();
    const auto msSince = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    // Frames the loaded machine delivered late may have ended the silence a little before the stop.
    EXPECT_GE(msSince(stopping, firstRestart), kRestartAfterMs * 0.75);
    // The silence clock starts again at the restart: the next one only after the
    // interval has passed again (a clock left running restarts on the next round).
    ASSERT_TRUE(restartCount(before + 2));
    EXPECT_GE(msSince(firstRestart, Clock::now()), kRestartAfterMs * 0.5);
    // With the server back the restarted slot takes pictures again.
    testsupport::RtspSource back(cameraOn("/cam0", camera0_.port()));
    ASSERT_TRUE(back.start()) << back.error();
    EXPECT_TRUE(picturesGrow(0, 5, 30));
}

// A TCP server on a free loopback port taking one connection at a time,
// each served by serveClient() on the server's thread until it ends. A
// server's own destructor calls stop() first.
class LoopbackRtspServer {
public:
    LoopbackRtspServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(listener_, 4);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    virtual ~LoopbackRtspServer() = default;
    std::string url() const { return "rtsp://127.0.0.1:" + std::to_string(port_) + "/cam"; }

protected:
    void start()
    {
        thread_ = std::thread([this] {
            for (int client; !stopping_ && (client = ::accept(listener_, nullptr, nullptr)) >= 0; ::close(client))
                serveClient(client);
        });
    }
    void stop()
    {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        if (thread_.joinable()) thread_.join();
    }
    bool stopping() const { return stopping_; }
    virtual void serveClient(int client) = 0;

private:
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// Answers every request with the same bytes (or, with no bytes, reads and never answers).
class BadRtspServer : public LoopbackRtspServer {
public:
    explicit BadRtspServer(std::string answer) : answer_(std::move(answer)) { start(); }
    ~BadRtspServer() override { stop(); }

private:
    void serveClient(int client) override
    {
        timeval wait{0, 200000};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buffer[4096];
        while (!stopping()) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got == 0) break;
            if (got > 0 && !answer_.empty()) ::send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
        }
    }

    std::string answer_;
};

std::atomic<int> badFrames{0}, badEnds{0};

void countFrames(int, const uint8_t*, int, int kind, int)
{
    (kind == kRtspFrameEnded ? badEnds : badFrames)++;
}

TEST(RtspClientBadServers, GarbageAndStallsEndTheStreamWithoutFrames)
{
    rtspclient_set_stall_limit_ms(1500);
    static const char noise[] = "\x00\xff\x13\x37garbage\r\n\r\n\x01";
    const std::string sdpWithoutStreams = "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=x\r\n";
    struct Case {
        const char* what;
        std::string answer;
    } cases[] = {
        {"binary noise", std::string(noise, sizeof noise - 1)},
        {"an HTTP answer", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"},
        {"a body longer than sent", "RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-Length: 99999999\r\n\r\nv=0\r\n"},
        {"an error status", "RTSP/1.0 500 Internal Server Error\r\nCSeq: 1\r\n\r\n"},
        {"a description without streams",
         "RTSP/1.0 200 OK\r\nCSeq: 2\r\nContent-Type: application/sdp\r\nContent-Length: " +
             std::to_string(sdpWithoutStreams.size()) + "\r\n\r\n" + sdpWithoutStreams},
        {"silence", ""},
    };
    for (const auto& c : cases) {
        BadRtspServer server(c.answer);
        badFrames = 0;
        badEnds = 0;
        RtspClient* client = rtspclient_open_url("pjsua client", server.url().c_str(), 0, &countFrames, 3);
        ASSERT_NE(client, nullptr) << c.what;
        // The slot's loop runs until the slot is stopped; the stream's end is reported before.
        auto loop = std::async(std::launch::async, [] { return rtspclient_start_stream(3); });
        EXPECT_TRUE(waitFor([] { return badEnds.load() > 0; }, 20)) << c.what;
        rtspclient_stop(client);
        EXPECT_EQ(loop.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.what;
        loop.wait();
        EXPECT_EQ(badFrames.load(), 0) << c.what;
        EXPECT_EQ(badEnds.load(), 1) << c.what;
        EXPECT_EQ(rtspclient_live_count(), 0) << c.what;
    }
    rtspclient_set_stall_limit_ms(10000);
}

}  // namespace

namespace {

// A camera that answers each RTSP request as a real one does, its
// description holding `mediaLines` video media, and counts the SETUPs.
class DescribingCamera : public LoopbackRtspServer {
public:
    explicit DescribingCamera(int mediaLines) : sdp_(descriptionOf(mediaLines)) { start(); }
    ~DescribingCamera() override { stop(); }
    int setups() const { return setups_; }
    bool played() const { return played_; }

private:
    static std::string descriptionOf(int mediaLines)
    {
        std::string sdp = "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=cam\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n";
        for (int i = 0; i < mediaLines; ++i)
            sdp += "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:track" + std::to_string(i) + "\r\n";
        return sdp;
    }

    static std::string header(const std::string& request, const std::string& name)
    {
        const size_t at = request.find("\r\n" + name + ": ");
        if (at == std::string::npos) return {};
        const size_t from = at + name.size() + 4;
        return request.substr(from, request.find("\r\n", from) - from);
    }

    std::string answer(const std::string& request)
    {
        const std::string method = request.substr(0, request.find(' '));
        std::string head = "RTSP/1.0 200 OK\r\nCSeq: " + header(request, "CSeq") + "\r\n";
        if (method == "OPTIONS") return head + "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN\r\n\r\n";
        if (method == "DESCRIBE")
            return head + "Content-Base: " + url() + "/\r\nContent-Type: application/sdp\r\nContent-Length: " +
                   std::to_string(sdp_.size()) + "\r\n\r\n" + sdp_;
        if (method == "SETUP") {
            ++setups_;
            return head + "Transport: " + header(request, "Transport") +
                   ";server_port=6970-6971\r\nSession: 4711\r\n\r\n";
        }
        if (method == "PLAY") played_ = true;
        return head + "Session: 4711\r\n\r\n";
    }

    void serveClient(int client) override
    {
        std::string pending;
        char buffer[4096];
        while (!stopping()) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            pending.append(buffer, size_t(got));
            for (size_t end; (end = pending.find("\r\n\r\n")) != std::string::npos;) {
                const std::string reply = answer(pending.substr(0, end + 2));
                pending.erase(0, end + 4);
                ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
        }
    }

    std::string sdp_;
    std::atomic<int> setups_{0};
    std::atomic<bool> played_{false};
};

// The highest resident memory of this process while a slot plays `camera`
// until its stream ends (it sends no pictures: the stall limit ends it).
double peakMegabytesPlaying(const DescribingCamera& camera)
{
    benchsupport::ResidentPeak sampled;
    badEnds = 0;
    RtspClient* client = rtspclient_open_url("pjsua client", camera.url().c_str(), 0, &countFrames, 4);
    EXPECT_NE(client, nullptr);
    auto loop = std::async(std::launch::async, [] { return rtspclient_start_stream(4); });
    EXPECT_TRUE(waitFor([] { return badEnds.load() > 0; }, 30));
    rtspclient_stop(client);
    EXPECT_EQ(loop.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    return sampled.peak();
}

TEST(RtspClientBadServers, ADescriptionOfTenThousandMediaSetsUpAFewAndCostsWhatAUsualOneDoes)
{
    rtspclient_set_stall_limit_ms(1500);
    DescribingCamera usual(1);
    const double usualPeak = peakMegabytesPlaying(usual);
    EXPECT_EQ(usual.setups(), 1);
    EXPECT_TRUE(usual.played());

    DescribingCamera hostile(10000);
    const double hostilePeak = peakMegabytesPlaying(hostile);
    std::printf("resident peak while playing: %.1f MB for 10,000 media lines, %.1f MB for one\n", hostilePeak,
                usualPeak);
    EXPECT_GE(hostile.setups(), 1);
    EXPECT_LE(hostile.setups(), kRtspMostStreams);
    EXPECT_TRUE(hostile.played());
    EXPECT_LT(hostilePeak, usualPeak + 20) << "within 20 MB of the usual camera's";
    EXPECT_EQ(rtspclient_live_count(), 0);
    rtspclient_set_stall_limit_ms(10000);
}

}  // namespace
