#pragma once
// A video port: joins one device (a camera, or the conference window) to a
// conference stream and moves the pictures between them. A capture port
// hands each of its camera's pictures to the connected stream while it runs;
// a render port shows the connected stream's display on the window at its
// own clock (45 frames a second at least, VideoRenderPort). Ports are active
// (the device or the port's clock drives them); the all-ones handle
// (`kNoVideoPort`) is a port that does nothing: connect, disconnect, start,
// stop and set_clock_src succeed on it at once and its getters answer null.
// Statuses: 0, 70004 invalid argument, 70012 not supported (a passive port).

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sipengine/video/VideoFrame.h"
#include "videoengine/VideoWindow.h"

namespace lumoro::video {
class CapturePort;
}

namespace lumoro::videoengine {

class ConferenceStream;
class VideoPort;
class VideoRenderPort;

inline VideoPort* const kNoVideoPort = reinterpret_cast<VideoPort*>(~uintptr_t(0));

struct VideoPortParam {
    int direction = 0;        // 1 capture (encoding), 2 rendering (decoding)
    bool active = true;
    int captureDevice = -1;   // a camera id; -1 the default camera
    int width = 0, height = 0;
    int fpsNum = 0, fpsDen = 1;
    VideoWindowParams window; // rendering: the conference window's stream
};

// The device a port drives: the camera's port or the window's stream.
struct VideoPortDevice {
    std::shared_ptr<video::CapturePort> camera;
    std::shared_ptr<VideoWindowStream> window;
};

// A clock another port synchronises with: its start time.
struct VideoClockSource {
    int64_t startMs = 0;
};

struct VideoPortCallbacks {
    std::function<void(const video::VideoFrame& picture)> captured;  // after the port's own handling
    std::function<void()> rendered;
};

// Zeroes the record; an active port.
void pjmedia_vid_port_param_default(VideoPortParam* param);
// A capture port opens its camera; a render port opens the window of `factory`.
int pjmedia_vid_port_create(VideoWindowFactory* factory, const VideoPortParam* param, VideoPort** port);
// Stops and frees the port; null and the all-ones handle are ignored.
int pjmedia_vid_port_destroy(VideoPort* port);
int pjmedia_vid_port_set_cb(VideoPort* port, VideoPortCallbacks callbacks);
VideoPortDevice* pjmedia_vid_port_get_stream(VideoPort* port);
// The same; a handle that is no live port (-1, destroyed) is refused with a log line: null.
VideoPortDevice* pjmedia_vid_port_get_dev_stream(VideoPort* port);
// Ports here are active: none has a passive media port.
ConferenceStream* pjmedia_vid_port_get_passive_port(VideoPort* port);
VideoClockSource* pjmedia_vid_port_get_clock_src(VideoPort* port);
// Keeps the source and the difference of the two clocks (milliseconds).
int pjmedia_vid_port_set_clock_src(VideoPort* port, VideoClockSource* source);
int pjmedia_vid_port_connect(VideoPort* port, ConferenceStream* stream, int destroyWithPort);
int pjmedia_vid_port_disconnect(VideoPort* port);
ConferenceStream* pjmedia_vid_port_get_connected_port(VideoPort* port);
int pjmedia_vid_port_start(VideoPort* port);
int pjmedia_vid_port_stop(VideoPort* port);
int pjmedia_vid_port_is_running(VideoPort* port);
// The remote camera's device stream: none here; stores null and answers 0.
int pjmedia_vid_port_rmt_cam_vid_stream(VideoPort* port, VideoPortDevice** stream);
// A new frame buffer of `size` bytes for the port.
int pjmedia_vid_port_adjust_frame_buf_size(VideoPort* port, size_t size);
size_t pjmedia_vid_port_frame_buf_size(VideoPort* port);
int64_t pjmedia_vid_port_clock_difference_ms(VideoPort* port);

}  // namespace lumoro::videoengine
