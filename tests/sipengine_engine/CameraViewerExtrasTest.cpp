// The camera viewer's second start and stop with the cameras' A-law sound:
// an RTSP camera's picture and sound reach the viewer, the sound the 8 kHz
// playback device; the audio ring, the marks, the external decoder, the
// black-picture helpers and the conversions.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "TraceCapture.h"
#include "XCloseRequest.h"
#include "sipengine/engine/CameraViewer.h"
#include "sipengine/engine/CameraViewerExtras.h"
#include "sipengine/engine/RtspClient.h"
#include "sipengine/engine/SoundDevices.h"
#include "testsupport/RtspSource.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/Xvfb.h"

using namespace lumoro;
using namespace enginetest;

namespace {

// The playback device of these tests: the rate it was started at and what it was given.
struct Played {
    std::atomic<unsigned> rate{0};
    std::atomic<int64_t> samples{0}, loud{0};
};
Played& played()
{
    static Played p;
    return p;
}

class CountingSoundDevice : public media::NullSoundDevice {
public:
    bool start(unsigned sampleRate, std::string& error) override
    {
        played().rate = sampleRate;
        return NullSoundDevice::start(sampleRate, error);
    }
    void writePlayback(const media::PcmBuffer& frame) override
    {
        played().samples += int64_t(frame.size());
        for (int16_t s : frame) played().loud += s > 1000 || s < -1000;
    }
};

class CameraViewerExtrasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        played().rate = 0, played().samples = 0, played().loud = 0;
        SoundDeviceCatalog catalog;
        catalog.list = [] { return std::vector<media::SoundDeviceInfo>{}; };
        catalog.open = [](int, int) { return std::make_unique<CountingSoundDevice>(); };
        engine_set_sound_device_catalog(catalog);
    }
    void TearDown() override
    {
        stop_onvif_viewer2();
        set_rtsp_decode_callbacks({});
        engine_set_sound_device_catalog({});
    }
};

// The test's RTSP frame callback: the picture to camera 0 of the viewer, the sound to its ring.
std::atomic<int64_t> audioBytes{0};
void toViewer(int, const uint8_t* data, int length, int kind, int)
{
    if (kind == kRtspFrameVideo) onvif_viewer_put_encoded_frame(data, length, 0, -2);
    if (kind == kRtspFrameAudio) {
        audioBytes += length;
        onvif_viewer_put_audio_frame(data, length);
    }
}

// An RTSP client on `slot` feeding the viewer from `url` until it goes. The test server answers 503 to a
// description asked while it still takes down the media of the one before: the client then asks again.
class ViewerFeed {
public:
    ViewerFeed(const std::string& url, int slot) : slot_(slot)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const int64_t before = onvif_viewer_slot(0).received;
            client_ = rtspclient_open_url_2("viewer test", url.c_str(), -2, &toViewer, slot_);
            if (!client_) return;
            loop_ = std::thread([this] { rtspclient_start_stream(slot_); });
            if (waitFor([&] { return onvif_viewer_slot(0).received > before || audioBytes > 0; }, 10)) return;
            stop();
        }
    }
    ~ViewerFeed() { stop(); }
    bool flowing() const { return client_ != nullptr; }
    void stop()
    {
        if (client_) rtspclient_stop(client_);
        if (loop_.joinable()) loop_.join();
        client_ = nullptr;
    }

private:
    int slot_;
    RtspClient* client_ = nullptr;
    std::thread loop_;
};

}  // namespace

TEST_F(CameraViewerExtrasTest, ClosingThePreviewWindowCallsTheStartsCallback)
{
    if (!testsupport::Xvfb::available() || !testsupport::RtspSource::available())
        GTEST_SKIP() << "Xvfb or the GStreamer RTSP server is not installed";
    testsupport::Xvfb xvfb;
    ASSERT_TRUE(xvfb.start(1024, 768)) << xvfb.error();
    ::setenv("DISPLAY", xvfb.display().c_str(), 1);
    testsupport::RtspSource camera;
    ASSERT_TRUE(camera.start()) << camera.error();
    std::atomic<int> closed{0};
    ASSERT_NE(start_onvif_viewer_2(0, nullptr, 0, 1, [&] { ++closed; }), 0);
    ViewerFeed feed(camera.url(), 5);
    ASSERT_TRUE(feed.flowing());
    std::string id;
    EXPECT_TRUE(testsupport::pumpUntil([&] {
        const auto found = testsupport::runCommand(xvfb.env() + "xdotool search --name 'Camera preview' 2>/dev/null");
        id = found.output.substr(0, found.output.find('\n'));
        return !id.empty() && onvif_viewer_compositions() > 5;
    }, 30));
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(askToClose(xvfb.display(), std::stoul(id)));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return closed > 0; }, 15)) << "the close was not told";
    feed.stop();
    EXPECT_EQ(stop_onvif_viewer2(), 0);
    testsupport::pumpUntil([] { return false; }, 0.3);  // the window goes on the main thread
    ::unsetenv("DISPLAY");
}

TEST_F(CameraViewerExtrasTest, AnRtspCamerasALawSoundPlaysAtEightKilohertzWhileItsPictureShows)
{
    if (!testsupport::RtspSource::available()) GTEST_SKIP() << "the GStreamer RTSP server is not installed";
    testsupport::RtspSource::Options options;
    options.alawRate = 8000;
    options.framesPerSecond = 25;
    testsupport::RtspSource camera(options);
    ASSERT_TRUE(camera.start()) << camera.error();
    ASSERT_NE(camera.sdp().find("PCMA/8000"), std::string::npos) << camera.sdp();
    std::atomic<int> closed{0};
    ASSERT_NE(start_onvif_viewer_2(0, "PCMA", 0, 1, [&] { ++closed; }), 0);
    EXPECT_EQ(onvif_viewer_audio_rate(), 8000);
    EXPECT_EQ(played().rate, 8000u);
    audioBytes = 0;
    ViewerFeed feed(camera.url(), 4);
    ASSERT_TRUE(feed.flowing());
    // Two seconds of the camera's tone decoded and played, and pictures drawn meanwhile.
    EXPECT_TRUE(waitFor([] { return onvif_viewer_audio_samples_decoded() >= 16000; }, 30))
        << "decoded " << onvif_viewer_audio_samples_decoded() << " of " << audioBytes.load() << " bytes received";
    EXPECT_TRUE(waitFor([] { return onvif_viewer_slot(0).pictures > 20; }, 30)) << onvif_viewer_slot(0).pictures;
    EXPECT_GT(onvif_viewer_compositions(), 0);
    EXPECT_GE(played().samples, onvif_viewer_audio_samples_decoded());
    EXPECT_GT(played().loud, 8000) << "the tone did not reach the device";
    feed.stop();
    EXPECT_EQ(stop_onvif_viewer2(), 0);
    EXPECT_EQ(onvif_viewer_audio_rate(), 0);
    EXPECT_EQ(closed, 0);
}

TEST_F(CameraViewerExtrasTest, SoundAtAnotherRateOrTooLargeIsRefusedAndTheRingKeepsItsNewest)
{
    TraceCapture trace;
    ASSERT_NE(start_onvif_viewer_2(0, "PCMA/16000", 0, 1, nullptr), 0);
    EXPECT_EQ(onvif_viewer_audio_rate(), 0);
    EXPECT_NE(trace.text().find("audio codec PCMA/16000 not played"), std::string::npos);
    EXPECT_EQ(played().rate, 0u) << "a device was opened";
    stop_onvif_viewer2();

    ASSERT_NE(start_onvif_viewer_2(0, "pcma/8000", 0, 1, nullptr), 0);
    ASSERT_EQ(onvif_viewer_audio_rate(), 8000);
    const std::vector<uint8_t> big(500, 0x55);
    onvif_viewer_put_audio_frame(big.data(), int(big.size()));
    EXPECT_NE(trace.text().find("onvif_viewer_put_audio_frame, data is too large"), std::string::npos);
    // 25 packets of 160 bytes at once: the ring keeps at most 19 (a full ring
    // loses its oldest). The player takes one every 20 ms, so on a loaded
    // machine it may take some while the burst goes in: of what is left once
    // the burst is in, at most 19 are decoded later.
    const std::vector<uint8_t> packet(160, 0xD5);
    for (int i = 0; i < 25; ++i) onvif_viewer_put_audio_frame(packet.data(), int(packet.size()));
    const int64_t decodedDuringTheBurst = onvif_viewer_audio_samples_decoded();
    EXPECT_TRUE(waitFor([] { return onvif_viewer_audio_samples_played() > 40 * 160; }, 10));
    EXPECT_LE(onvif_viewer_audio_samples_decoded(), decodedDuringTheBurst + 19 * 160)
        << decodedDuringTheBurst / 160 << " packets were taken while the burst went in";
    EXPECT_GE(onvif_viewer_audio_samples_decoded(), 15 * 160);
}

TEST_F(CameraViewerExtrasTest, MarksBlackPicturesAndConversions)
{
    set_onvif_preview_motion_screen(3);
    EXPECT_EQ(get_onvif_preview_motion_screen(), 3);
    EXPECT_GT(get_onvif_preview_motion_screen_time_ms(), 0);
    set_onvif_preview_start_recording(1);
    EXPECT_EQ(get_onvif_preview_start_recording(), 1);
    set_onvif_preview_start_recording(0);
    int window = 0;
    onvif_preview_win_set_win(&window);
    EXPECT_EQ(onvif_preview_win_get_win(), &window);
    onvif_preview_win_set_win(nullptr);

    std::vector<uint8_t> picture(1920 * 1080 * 3 / 2, 0x77);
    set_buffer_black(picture.data());
    EXPECT_EQ(picture[0], 0);
    EXPECT_EQ(picture[1920 * 1080 - 1], 0);
    EXPECT_EQ(picture[1920 * 1080], 128);
    EXPECT_EQ(picture.back(), 128);
    const uint8_t* render = set_enc_display_buf_black();
    EXPECT_EQ(render[0], 0);
    EXPECT_EQ(render[1920 * 1080 * 4 - 1], 0);

    // A grey NV12 picture into half of an RGBA destination, and the whole of an RGB565 one.
    std::vector<uint8_t> nv12(320 * 240 * 3 / 2, 128);
    std::fill(nv12.begin(), nv12.begin() + 320 * 240, uint8_t(200));
    std::vector<uint8_t> rgba(160 * 120 * 4, 0);
    int length = -1;
    EXPECT_EQ(onvif_viewer_rga_convert_3(nv12.data(), 320, 240, rgba.data(), 160, 120, 80, 120, 80, 0, "NV12", "RGBA",
                                         &length),
              0);
    EXPECT_EQ(length, 160 * 120 * 4);
    const size_t inTile = (60 * 160 + 120) * 4, outside = (60 * 160 + 20) * 4;
    EXPECT_NEAR(rgba[inTile], 214, 6) << "the grey tile";
    EXPECT_EQ(rgba[outside], 0) << "black beside the tile";
    std::vector<uint8_t> rgb565(160 * 120 * 2, 0);
    std::fill(nv12.begin(), nv12.begin() + 320 * 240, uint8_t(200));
    EXPECT_EQ(onvif_viewer_rga_convert_2(nv12.data(), 320, 240, rgb565.data(), 160, 120, "NV21", "RGB6"), 0);
    EXPECT_NE(rgb565[60 * 320 + 160], 0);
    EXPECT_EQ(onvif_viewer_rga_convert_3(nv12.data(), 320, 240, rgba.data(), 160, 120, 200, 120, 0, 0, "NV12", "RGBA",
                                         &length),
              70004)
        << "a tile beyond the destination";
    EXPECT_EQ(onvif_viewer_rga_convert_3(nv12.data(), 320, 240, rgba.data(), 160, 120, 80, 60, 0, 0, "NV12", "YUYV",
                                         &length),
              0);
    EXPECT_EQ(length, 0) << "an unknown format gives no output";
}

TEST_F(CameraViewerExtrasTest, TheExternalDecoderGetsLengthPrefixedUnitsAfterTheParameterSets)
{
    struct Seen {
        std::mutex lock;
        int inits = 0;
        std::vector<uint8_t> sps, pps;
        std::vector<std::vector<uint8_t>> units;
    } seen;
    RtspDecodeCallbacks callbacks;
    callbacks.init = [&](int camera, const uint8_t* sps, int spsSize, const uint8_t* pps, int ppsSize) {
        std::lock_guard guard(seen.lock);
        ++seen.inits;
        EXPECT_EQ(camera, 1);
        seen.sps.assign(sps, sps + spsSize);
        seen.pps.assign(pps, pps + ppsSize);
    };
    callbacks.decode = [&](int, const uint8_t* unit, int size, uint8_t* picture, int* pictureSize) {
        std::lock_guard guard(seen.lock);
        EXPECT_TRUE(picture);
        EXPECT_GE(*pictureSize, 3139200);
        seen.units.emplace_back(unit, unit + size);
    };
    set_rtsp_decode_callbacks(callbacks);
    ASSERT_NE(start_onvif_viewer_2(0, nullptr, 0, 2, nullptr), 0);
    const std::vector<uint8_t> sps = {0x67, 0x42, 0xc0, 0x1f, 0xda, 0x01, 0x40, 0x16};
    const std::vector<uint8_t> pps = {0x68, 0xce, 0x3c, 0x80};
    std::vector<uint8_t> slice(40, 0x11);
    slice[0] = 0x65;
    // The first 50 units after a start settle the streams.
    for (int i = 0; i < 50; ++i) onvif_viewer_put_encoded_frame(slice.data(), int(slice.size()), 0, -2);
    onvif_viewer_put_encoded_frame(slice.data(), int(slice.size()), 1, -2);  // before any sets: dropped
    onvif_viewer_put_encoded_frame(sps.data(), int(sps.size()), 1, -2);
    onvif_viewer_put_encoded_frame(pps.data(), int(pps.size()), 1, -2);
    onvif_viewer_put_encoded_frame(slice.data(), int(slice.size()), 1, -2);
    onvif_viewer_put_encoded_frame(slice.data(), int(slice.size()), 1, -2);
    std::lock_guard guard(seen.lock);
    EXPECT_EQ(seen.inits, 1);
    EXPECT_EQ(seen.sps, sps);
    EXPECT_EQ(seen.pps, pps);
    ASSERT_EQ(seen.units.size(), 2u);
    // Each unit behind its 4-byte length: the sets and the slice, then the slice alone.
    std::vector<uint8_t> expected;
    for (const std::vector<uint8_t>* unit : {&sps, &pps, static_cast<const std::vector<uint8_t>*>(&slice)}) {
        const uint8_t length[4] = {0, 0, 0, uint8_t(unit->size())};
        expected.insert(expected.end(), length, length + 4);
        expected.insert(expected.end(), unit->begin(), unit->end());
    }
    EXPECT_EQ(seen.units[0], expected);
    EXPECT_EQ(seen.units[1], std::vector<uint8_t>(expected.end() - 44, expected.end()));
}
