#pragma once
// The video ports a call's video windows are made of, as the stack's video
// set-up calls them: a render port per receiving line (connected to the
// line's stream, whose decoding its clock pulls), and per camera a capture
// port feeding a tee with a passive render port beside it (CaptureWindows).
// The conference video engine installs its ports (its pjmedia_vid_port_*
// operations); without them the stack shows its plain streams in windows
// of its own and attaches the camera's shared port directly.
//
// Statuses are the video port's: 0 success, 70004 invalid argument.

#include <memory>

#include "sipengine/video/VideoFrame.h"
#include "sipengine/video/VideoWindowHandle.h"

namespace lumoro::video {

class VideoStream;
class VideoTee;

inline constexpr int kPortCapture = 1;  // the encoding direction
inline constexpr int kPortRender = 2;   // the decoding direction

// A port made by the installed ports; only they look inside.
class VideoPortHandle {
public:
    virtual ~VideoPortHandle() = default;
};

struct VideoPortParams {
    int direction = 0;
    bool active = true;
    int captureDevice = -1;  // -1: the default camera
    int width = 0, height = 0;
    int fpsNum = 0, fpsDen = 1;
    int clockRate = 90000;
    int subType = 0;
    bool hidden = false;    // a render port's window starts hidden
    bool windowless = false;  // a render port that opens no window (a hidden preview's renderer)
};

// What a passive render port offers the tee it is added to.
class PassiveVideoPort {
public:
    virtual ~PassiveVideoPort() = default;
    virtual int putFrame(const VideoFrame& frame) = 0;
};

class VideoPorts {
public:
    virtual ~VideoPorts() = default;
    // Process-wide; null goes back to the plain windows.
    static void install(VideoPorts* ports);
    static VideoPorts* installed();

    virtual void paramDefault(VideoPortParams& params) = 0;
    virtual int create(const VideoPortParams& params, VideoPortHandle** port) = 0;
    virtual int destroy(VideoPortHandle* port) = 0;
    // A render port to the stream's decoding; a capture port to a tee.
    virtual int connect(VideoPortHandle* port, VideoStream& stream) = 0;
    virtual int connect(VideoPortHandle* port, std::shared_ptr<VideoTee> tee) = 0;
    virtual int disconnect(VideoPortHandle* port) = 0;
    virtual int start(VideoPortHandle* port) = 0;
    virtual int stop(VideoPortHandle* port) = 0;
    virtual bool isRunning(VideoPortHandle* port) = 0;
    // The device stream: whether the port has one.
    virtual bool hasStream(VideoPortHandle* port) = 0;
    // The window a render port shows in, for the window table; null without one.
    virtual std::shared_ptr<VideoWindowHandle> window(VideoPortHandle* port) = 0;
    // A passive render port's media port; null for any other.
    virtual PassiveVideoPort* passivePort(VideoPortHandle* port) = 0;
};

}  // namespace lumoro::video
