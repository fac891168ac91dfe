#pragma once
// The stream window of a receiving video line, made of the installed video
// ports: a render port (its clock at the line's frame rate, the decoding
// clock) connected to the line's stream and started. Its end stops,
// disconnects and destroys the port. Each step is logged.

#include <memory>
#include <string>

#include "sipengine/video/VideoPorts.h"

namespace lumoro::video {

class VideoStream;
struct VideoStreamConfig;

class StreamWindow {
public:
    // Null with a reason when the ports are not installed or a step fails (the call goes on without
    // the line's pictures).
    static std::shared_ptr<StreamWindow> open(VideoStream& stream, const VideoStreamConfig& config, std::string& error);
    ~StreamWindow();
    StreamWindow(const StreamWindow&) = delete;
    StreamWindow& operator=(const StreamWindow&) = delete;

    VideoPortHandle* renderPort() const { return port_; }
    // The window the port shows in (the window table's entry); null for a windowless port.
    std::shared_ptr<VideoWindowHandle> window() const;

private:
    StreamWindow(VideoPorts& ports, VideoPortHandle* port, int callId, int mediaIndex);
    VideoPorts& ports_;
    VideoPortHandle* port_;
    int callId_, mediaIndex_;
};

}  // namespace lumoro::video
