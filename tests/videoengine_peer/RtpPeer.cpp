/*
 * Runs one conference stream over loopback and reports on standard error what came through. runRtp
 * opens the session, creates the stream, hooks up the printers and the key-frame counter, and only
 * then starts both. An optional generated camera feeds the stream until the time is up or a stop
 * is requested. After that the run waits for the counts to settle, prints them and stops the
 * stream before the session beneath it.
 */
#include "RtpPeer.h"

#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <thread>

#include "sipengine/video/CapturePort.h"
#include "sipengine/video/HardwareEncodingBridge.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/VideoEngineApi.h"

using namespace lumoro;
using videoengine::StreamCounter;

namespace peer {

// Prints a fingerprint instead of the data, so a reader can compare it with what was sent. The sum
// starts at 0 and wraps at 32 bits: bytes 1, 2 give 1 x 31 + 2 = 33. Leading zeros leave it
// unchanged, which is why length and zero count are printed beside it.
void printDataFrames()
{
    videoengine::pjmedia_vid_stream_set_customer_data_callback(nullptr, [](const video::CustomerDataFrame& frame) {
        uint32_t sum = 0;
        size_t zeros = 0;
        for (uint8_t b : frame.data) {
            sum = sum * 31 + b;
            zeros += b == 0;
        }
        std::fprintf(stderr, "DATA type=%d command=%d value1=%d value2=%d sequence=%d length=%zu sum=%08x zeros=%zu\n",
                     frame.type, frame.command, frame.value1, frame.value2, frame.sequence, frame.data.size(), sum,
                     zeros);
    });
}

// Luma steps along a line of the picture: how often the brightness moves
// by more than a bar's difference from where the last step left it (every
// 4th pixel, so codec ringing at an edge counts once). A picture of vertical
// colour bars has many along its rows and few down its columns.
int lumaSteps(const video::VideoFrame& picture, bool downTheColumn)
{
    // One line through the middle of the picture is sampled, in the luma plane that comes first in
    // the data. The first pixel is read unconditionally, so the picture must not be empty;
    // printPictures checks valid() before calling.
    const int length = downTheColumn ? picture.height : picture.width;
    const auto at = [&](int i) {
        const size_t x = downTheColumn ? size_t(picture.width / 2) : size_t(i);
        const size_t y = downTheColumn ? size_t(i) : size_t(picture.height / 2);
        return int(picture.data[y * size_t(picture.width) + x]);
    };
    int steps = 0, level = at(0);
    // The level moves only when a step is counted, so slow changes add up: with 100, 106, 114 the
    // 106 is ignored, and 114 counts because it is 14 away from 100. Comparing neighbouring
    // samples would find no step there.
    for (int i = 4; i < length; i += 4)
        if (std::abs(at(i) - level) > 12) ++steps, level = at(i);
    return steps;
}

// Counts every picture the tap receives and describes a few. The tap holds its own share of the
// counter, so the count stays valid for whichever of stream and caller lasts longer.
std::shared_ptr<std::atomic<uint64_t>> printPictures(video::VideoStream& stream)
{
    auto pictures = std::make_shared<std::atomic<uint64_t>>(0);
    stream.setPictureTap([pictures](const video::VideoFrame& picture) {
        const uint64_t n = ++*pictures;
        // Prints pictures 1, 11, 21 and so on. An invalid picture is still counted, but its planes
        // are not touched.
        if (n % 10 != 1 || !picture.valid()) return;
        const size_t luma = size_t(picture.width) * size_t(picture.height);
        const size_t x = size_t(picture.width / 2), y = size_t(picture.height / 2);
        // The U and V planes follow the luma, each a quarter of its size with half the width and
        // height. For 1280x720 the centre is x = 640, y = 360, so the offset is 180 x 640 + 320 =
        // 115520; U is read at 921600 + 115520, V another 230400 further on.
        const size_t chroma = (y / 2) * size_t(picture.width / 2) + x / 2;
        std::fprintf(stderr, "PICTURE n=%llu width=%d height=%d y=%d u=%d v=%d columnSteps=%d rowSteps=%d\n",
                     (unsigned long long)n, picture.width, picture.height, picture.data[y * size_t(picture.width) + x],
                     picture.data[luma + chroma], picture.data[luma + luma / 4 + chroma], lumaSteps(picture, true),
                     lumaSteps(picture, false));
        std::fflush(stderr);
    });
    return pictures;
}

void printResult(const videoengine::ConferenceStream& s, uint64_t pictures, uint64_t keyRequests)
{
    // The keys and the values are matched by position only, so a new counter has to go into the
    // same place in both lists. The casts make each value the type that %llu expects on every
    // platform.
    std::fprintf(stderr,
                 "RESULT frames=%llu packets=%llu probes=%llu noticesReceived=%llu ranges=%llu retransmitted=%llu "
                 "notInStore=%llu noticesSent=%llu lost=%llu dataRecords=%llu controlSent=%llu pictures=%llu "
                 "keyRequests=%llu foreign=%llu keyFramesAsked=%llu asksAnswered=%llu asksIgnored=%llu\n",
                 (unsigned long long)s.counter(StreamCounter::FramesPacketised),
                 (unsigned long long)s.counter(StreamCounter::VideoPackets),
                 (unsigned long long)s.counter(StreamCounter::ProbesSent),
                 (unsigned long long)s.counter(StreamCounter::NoticesReceived),
                 (unsigned long long)s.counter(StreamCounter::RetransmitRanges),
                 (unsigned long long)s.counter(StreamCounter::Retransmitted),
                 (unsigned long long)s.counter(StreamCounter::NotInStore),
                 (unsigned long long)s.counter(StreamCounter::NoticesSent),
                 (unsigned long long)s.counter(StreamCounter::Lost),
                 (unsigned long long)s.counter(StreamCounter::DataRecords),
                 (unsigned long long)s.counter(StreamCounter::ControlSent), (unsigned long long)pictures,
                 (unsigned long long)keyRequests, (unsigned long long)s.counter(StreamCounter::ForeignSender),
                 (unsigned long long)s.counter(StreamCounter::KeyFramesAsked),
                 (unsigned long long)s.stats().keyFrameAsksAnswered, (unsigned long long)s.stats().keyFrameAsksIgnored);
}

// Returns 1 when the session, the stream or the camera can't be set up, otherwise 0, also after a
// stop signal.
int runRtp(const Options& o)
{
    auto rtp = std::make_shared<media::RtpSession>();
    std::string error;
    if (!rtp->open("127.0.0.1", 0, 0, error)) {
        std::fprintf(stderr, "videoengine_peer: %s\n", error.c_str());
        return 1;
    }
    // RTP goes to the given port and RTCP to the next one up: 5000 means 5000 and 5001.
    rtp->setRemote({"127.0.0.1", uint16_t(o.remotePort)}, {"127.0.0.1", uint16_t(o.remotePort + 1)});
    // Without a camera width the run only receives: the stream is told not to send and no camera
    // is made.
    const bool sending = o.sendWidth > 0;
    video::HardwareEncodingBridge bridge;
    if (o.softwareEncoder) videoengine::pjmedia_vid_enable_app_encoding(0);
    else videoengine::VideoEngine::shared().useBridge(bridge);
    printDataFrames();

    video::VideoStreamConfig config;
    config.callId = 0;
    config.subType = 1;
    config.send = sending;
    // The conference picture is twice the tile: a camera picture is scaled to fill it.
    config.encoder.width = o.encodeWidth;
    config.encoder.height = o.encodeHeight;
    config.encoder.frameRate = o.fps;
    if (o.bitRate > 0) config.encoder.bitRate = o.bitRate;
    config.decodeWidth = config.encoder.width;
    config.decodeHeight = config.encoder.height;
    auto stream = videoengine::ConferenceStream::create(config, rtp, error);
    if (!stream) {
        std::fprintf(stderr, "videoengine_peer: %s\n", error.c_str());
        return 1;
    }
    std::atomic<uint64_t> keyRequests{0};
    // The tap and the requester are set before anything starts, so the first picture and the first
    // key-frame request are counted too.
    const auto pictures = printPictures(*stream);
    stream->setKeyFrameRequester([&] { ++keyRequests; });
    rtp->start();
    stream->start();
    std::shared_ptr<video::CapturePort> camera;
    if (sending) {
        // The string is an FFmpeg filter source, for instance "testsrc2=size=640x360:rate=15", or
        // with a colour "color=c=0xFF0000:size=640x360:rate=15".
        video::CameraInfo info{0, "peer pattern",
                               (o.colour.empty() ? "testsrc2=size=" : "color=c=" + o.colour + ":size=") +
                                   std::to_string(o.sendWidth) + "x" + std::to_string(o.sendHeight) +
                                   ":rate=" + std::to_string(o.fps),
                               true};
        camera = std::make_shared<video::CapturePort>(info, video::CaptureFormat{o.sendWidth, o.sendHeight, o.fps});
        if (!camera->start(error)) {
            std::fprintf(stderr, "videoengine_peer: camera: %s\n", error.c_str());
            return 1;
        }
    }
    // Announces the port actually in use, once session, stream and camera have started, so a
    // program that launched this one knows when and where to send.
    std::fprintf(stderr, "READY port=%d\n", rtp->localRtp().port);
    std::fflush(stderr);
    if (camera) stream->attachCapture(camera);
    // A duration in double keeps fractions such as 2.5 seconds, and the steady clock isn't moved
    // by changes to the system time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.seconds);
    while (!stopRequested() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The stream lets go of the camera before the camera stops. The stream itself keeps running,
    // so pictures can still arrive during the wait below.
    if (camera) {
        stream->detachCapture();
        camera->stop();
    }
    // What is in flight still gets its answers: the counts are read once
    // they have stood still for 300 ms (at most 10 s).
    const auto drainEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto stillSince = std::chrono::steady_clock::now();
    // Both counters only grow, so their sum changes whenever either does. If the last change is
    // seen 0.5 s into the wait, the loop ends at about 0.8 s; if nothing moves, after about 0.3 s.
    // A stop request doesn't shorten this wait.
    for (uint64_t seen = *pictures + keyRequests; std::chrono::steady_clock::now() < drainEnd;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const uint64_t now = *pictures + keyRequests;
        if (now != seen) {
            seen = now;
            stillSince = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - stillSince >= std::chrono::milliseconds(300)) {
            break;
        }
    }
    // The figures are read while the stream still exists and runs; stopping comes after.
    printResult(*stream, *pictures, keyRequests);
    stream->stop();
    rtp->stop();
    std::fprintf(stderr, "DONE\n");
    return 0;
}

}  // namespace peer
