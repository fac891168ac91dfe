#pragma once
// A live RTSP camera on 127.0.0.1: GStreamer's RTSP server (through the small
// lumoro_rtsp_source program) serving a moving test picture, in H.264 or
// VP8, optionally with a G.711 tone, on a free port chosen at start.
// start() returns once a DESCRIBE is answered with the stream's SDP; every
// client shares the one stream. Stopped with its process group at the end.
//
//   testsupport::RtspSource camera;
//   ASSERT_TRUE(camera.start()) << camera.error();
//   ... open camera.url() ...

#include <cstdint>
#include <string>

#include "testsupport/Peer.h"

namespace testsupport {

class RtspSource : public Peer {
public:
    enum class Codec { H264, Vp8 };
    struct Options {
        Codec codec = Codec::H264;
        int width = 320;
        int height = 240;
        int framesPerSecond = 15;
        bool audio = false;     // a 440 Hz tone as PCMU beside the picture
        int alawRate = 0;       // or, when not 0, a 440 Hz tone as A-law at this rate, 20 ms a packet
        // H.264: SPS and PPS in band before each key frame (at most once a
        // second), besides the SDP's sprop-parameter-sets; false: in the SDP only.
        bool parameterSetsInBand = true;
        std::string path = "/stream";
        uint16_t port = 0;  // 0: a free port chosen at each start (a fixed one is tried once)
    };

    RtspSource() : RtspSource(Options{}) {}
    explicit RtspSource(Options options) : options_(std::move(options)) {}

    // True when the server program was built and GStreamer's encoders are installed.
    static bool available();

    bool start();

    uint16_t port() const { return port_; }
    // "rtsp://127.0.0.1:<port><path>".
    std::string url() const;
    // The SDP the server answered DESCRIBE with.
    const std::string& sdp() const { return sdp_; }

private:
    bool launchOnce();
    std::string launchDescription() const;
    std::string describe() const;

    Options options_;
    uint16_t port_ = 0;
    std::string sdp_;
};

}  // namespace testsupport
