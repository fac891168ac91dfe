#pragma once
// A loopback RTSP server (GStreamer's RTSP server library, run by
// data/rtsp_server.py) serving live H.264 test patterns, one per mount
// point, on a free TCP port. Stopped when the object goes.
//
//   testsupport::RtspServer server;
//   ASSERT_TRUE(server.start({{"/cam0", 640, 360, 15}})) << server.error();
//   std::string url = server.url("/cam0");   // rtsp://127.0.0.1:<port>/cam0

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class FfmpegProcess;

class RtspServer {
public:
    struct Mount {
        std::string path = "/cam";
        int width = 640;
        int height = 360;
        int fps = 15;
    };

    RtspServer();
    ~RtspServer();
    RtspServer(const RtspServer&) = delete;
    RtspServer& operator=(const RtspServer&) = delete;

    // python3 with the GStreamer RTSP server bindings and x264enc are there.
    static bool available();
    // Starts on a free port (or `port` when given) and waits until it answers.
    bool start(const std::vector<Mount>& mounts, uint16_t port = 0);
    void stop();
    bool running() const;
    uint16_t port() const { return port_; }
    std::string url(const std::string& path) const;
    const std::string& error() const { return error_; }

private:
    std::unique_ptr<FfmpegProcess> process_;
    uint16_t port_ = 0;
    std::string error_;
};

// A TCP port free on 127.0.0.1 at this moment.
uint16_t freeTcpPort();
// Waits until something accepts connections on 127.0.0.1:port.
bool waitUntilTcpAccepts(uint16_t port, double seconds);

}  // namespace testsupport
