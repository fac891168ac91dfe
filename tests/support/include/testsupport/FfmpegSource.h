#pragma once
// ffmpeg (the FfmpegProcess launcher) sending a generated source (lavfi: a
// test picture, a tone) as RTP to a loopback port, in real time, with the SDP
// that describes the stream.
// start() returns once ffmpeg has written that SDP, that is once it sends.
// Stopped with its process group at the end, or ends by itself after
// `seconds`.
//
//   testsupport::FfmpegSource video;                   // H.264 test picture
//   ASSERT_TRUE(video.start()) << video.error();
//   ... receive on video.destinationPort(), read video.sdp() ...
//
//   testsupport::FfmpegSource tone(testsupport::FfmpegSource::audioTone());

#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/FfmpegProcess.h"

namespace testsupport {

class FfmpegSource : public FfmpegProcess {
public:
    struct Options {
        std::string lavfi = "testsrc=size=320x240:rate=15";  // the generated input
        std::vector<std::string> encoding = {"-c:v", "libx264", "-preset", "ultrafast", "-tune", "zerolatency",
                                             "-g", "15", "-pix_fmt", "yuv420p"};
        int payloadType = 96;
        uint16_t destinationPort = 0;  // where the RTP goes; 0 picks a free UDP port
        double seconds = 0;            // 0 sends until stopped
    };
    // A 440 Hz tone in G.711 mu-law at 8 kHz, payload type 0.
    static Options audioTone();

    FfmpegSource() : FfmpegSource(Options{}) {}
    explicit FfmpegSource(Options options) : options_(std::move(options)) {}

    bool start();

    uint16_t destinationPort() const { return port_; }
    const std::string& sdp() const { return sdp_; }

private:
    Options options_;
    uint16_t port_ = 0;
    std::string sdp_;
};

}  // namespace testsupport
