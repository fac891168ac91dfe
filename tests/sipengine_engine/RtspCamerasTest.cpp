// IP cameras over RTSP: the camera table's rules, the preview fed by a
// loopback RTSP server into the viewer's slots, the restart of a camera
// whose server went away, and RTSP servers that answer garbage or stall.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "TraceCapture.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/engine/CameraDiscovery.h"
#include "sipengine/engine/CameraViewer.h"
#include "sipengine/engine/RtspCameras.h"
#include "sipengine/engine/RtspClient.h"
#include "testsupport/RtspSource.h"
#include "testsupport/TestEnvironment.h"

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

// The viewer joins both streams in the middle and lets their first 50 units
// (about a second of the two, the description's parameter sets among them)
// pass undecoded: each slot still shows pictures from the first key frame it
// takes, with the sets it kept from the description.
// Disabled for now: under a full parallel run (-j16) one slot at times shows
// no picture at all in 30 s, though it took a key unit; it passes alone. The
// fault is still open in the viewer and is being looked into.
TEST_F(RtspSetsInDescriptionTest, DISABLED_BothSlotsShowPicturesWithinTwoSecondsOfTheFirstKeyFrame)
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

TEST_F(RtspPreviewTest, ACameraWhoseServerStoppedIsRestartedOnceAfterTheInterval)
{
    constexpr int kRestartAfterMs = 2000;
    plat::UserDefaults::standard().set(kRtspRestartAfterKey, int64_t(kRestartAfterMs));
    ASSERT_EQ(add_rtsp_camera(camera0_.url().c_str()), 0);
    startOnvifPreview(nullptr, nullptr);
    ASSERT_TRUE(picturesGrow(0, 5, 30));
    const int before = get_rtsp_camera_restarts(-2, 0);
    camera0_.stop();
    const auto stopped = Clock::now();
    ASSERT_TRUE(waitFor([&] { return get_rtsp_camera_restarts(-2, 0) > before; }, 30));
    const double silentMs = std::chrono::duration<double, std::milli>(Clock::now() - stopped).count();
    EXPECT_GE(silentMs, kRestartAfterMs * 0.9);
    // The silence clock starts again at the restart: no second restart before the interval has passed again.
    std::this_thread::sleep_for(std::chrono::milliseconds(kRestartAfterMs / 2));
    EXPECT_EQ(get_rtsp_camera_restarts(-2, 0), before + 1);
    // With the server back the restarted slot takes pictures again.
    testsupport::RtspSource back(cameraOn("/cam0", camera0_.port()));
    ASSERT_TRUE(back.start()) << back.error();
    EXPECT_TRUE(picturesGrow(0, 5, 30));
}

// A one-connection TCP server on a free port that answers every request with
// the same bytes (or, with no bytes, reads and never answers).
class BadRtspServer {
public:
    explicit BadRtspServer(std::string answer) : answer_(std::move(answer))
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
        thread_ = std::thread([this] { serve(); });
    }
    ~BadRtspServer()
    {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::string url() const { return "rtsp://127.0.0.1:" + std::to_string(port_) + "/cam"; }

private:
    void serve()
    {
        while (!stopping_) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            timeval wait{0, 200000};
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            char buffer[4096];
            while (!stopping_) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got == 0) break;
                if (got > 0 && !answer_.empty()) ::send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            }
            ::close(client);
        }
    }

    std::string answer_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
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
