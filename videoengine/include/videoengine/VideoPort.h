#pragma once
// A video port: joins one device (a camera, or the conference window) to a
// media port and moves the pictures between them. The SIP engine's video
// set-up makes them for every call (the stack's VideoPorts, installed by the
// engine): per receiving line an active render port connected to the
// line's stream, and per camera a capture port feeding a tee with a passive
// render port on it.
//
// - A capture port hands each of its camera's pictures to its connected
//   port (a stream's encoding, or the tee) while it runs; the camera's own
//   port thread drives it.
// - An active render port runs a clock (thread "vidportclk", 45 frames a
//   second at least, its clock rate twice the one asked: the decoding
//   clock). Each tick pulls the connected stream's decoding port (the
//   stream decodes what its jitter buffer holds; its own decoding thread
//   is stopped while a port pulls it), then shows the newest picture the
//   stream's display composition put into the port's device stream
//   (WindowDeviceStream), which the composition renders through.
// - A passive render port has no clock; its media port (get_passive_port)
//   draws each picture put to it, except while a conference group or the
//   camera viewer runs (`vid_call_started` 1): then it is dropped.
//
// The all-ones handle (`kNoVideoPort`) is a port that does nothing:
// connect, disconnect, start, stop and set_clock_src succeed on it at once
// and its getters answer null. Statuses: 0, 70004 invalid argument, 70012
// not supported (a passive capture port).

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sipengine/video/VideoFrame.h"
#include "sipengine/video/VideoPorts.h"
#include "videoengine/VideoWindow.h"

namespace lumoro::video {
class CapturePort;
class VideoTee;
}  // namespace lumoro::video

namespace lumoro::videoengine {

class ConferenceStream;
class VideoPort;
class WindowDeviceStream;

inline VideoPort* const kNoVideoPort = reinterpret_cast<VideoPort*>(~uintptr_t(0));

struct VideoPortParam {
    int direction = 0;        // 1 capture (encoding), 2 rendering (decoding)
    bool active = true;
    int captureDevice = -1;   // a camera id; -1 the default camera
    int width = 0, height = 0;
    int fpsNum = 0, fpsDen = 1;
    int clockRate = 0;        // of the media clock; a decoding clock runs at twice it
    bool windowless = false;  // rendering into no window (the pictures are counted, not drawn)
    VideoWindowParams window; // rendering: the conference window's stream
};

// The device a port drives: the camera's port, or the window's stream with the port's frame buffer.
struct VideoPortDevice {
    std::shared_ptr<video::CapturePort> camera;
    std::shared_ptr<VideoWindowStream> window;
    std::shared_ptr<WindowDeviceStream> render;
};

// A clock another port synchronises with: its start time.
struct VideoClockSource {
    int64_t startMs = 0;
};

// The clock of a port as it was made: rate (twice the asked one when it decodes) and tick interval.
struct VideoPortClockInfo {
    bool running = false;
    bool decoding = false;
    int clockRate = 0;
    int64_t intervalUs = 0;
    uint64_t ticks = 0;
};

struct VideoPortCallbacks {
    std::function<void(const video::VideoFrame& picture)> captured;  // after the port's own handling
    std::function<void()> rendered;
};

// The passive media port of a passive render port.
class VideoPassivePort : public video::PassiveVideoPort {
public:
    explicit VideoPassivePort(std::shared_ptr<WindowDeviceStream> device) : device_(std::move(device)) {}
    // Dropped (0) while vid_call_started is 1; otherwise the picture is drawn on the device stream.
    int putFrame(const video::VideoFrame& frame) override;
    uint64_t dropped() const { return dropped_; }
    uint64_t shown() const { return shown_; }

private:
    std::shared_ptr<WindowDeviceStream> device_;
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> shown_{0};
};

// Zeroes the record; an active port.
void pjmedia_vid_port_param_default(VideoPortParam* param);
// A capture port opens its camera; a render port opens the window of `factory` (or none when windowless).
int pjmedia_vid_port_create(VideoWindowFactory* factory, const VideoPortParam* param, VideoPort** port);
// Stops and frees the port; null and the all-ones handle are ignored.
int pjmedia_vid_port_destroy(VideoPort* port);
int pjmedia_vid_port_set_cb(VideoPort* port, VideoPortCallbacks callbacks);
VideoPortDevice* pjmedia_vid_port_get_stream(VideoPort* port);
// The same; a handle that is no live port (-1, destroyed) is refused with a log line: null.
VideoPortDevice* pjmedia_vid_port_get_dev_stream(VideoPort* port);
// The passive media port of a passive render port, else null.
VideoPassivePort* pjmedia_vid_port_get_passive_port(VideoPort* port);
VideoClockSource* pjmedia_vid_port_get_clock_src(VideoPort* port);
// Keeps the source and the difference of the two clocks (milliseconds).
int pjmedia_vid_port_set_clock_src(VideoPort* port, VideoClockSource* source);
// An active port to a stream (a render port: its decoding; a capture port: its encoding).
int pjmedia_vid_port_connect(VideoPort* port, ConferenceStream* stream, int destroyWithPort);
// An active capture port to a tee.
int pjmedia_vid_port_connect_tee(VideoPort* port, std::shared_ptr<video::VideoTee> tee);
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
// A port as the stack's VideoPorts hold it, and back (null for a handle of another kind).
video::VideoPortHandle* videoPortHandle(VideoPort* port);
VideoPort* videoPortOf(video::VideoPortHandle* handle);
// The port's clock, for tests and the log.
VideoPortClockInfo pjmedia_vid_port_clock_info(VideoPort* port);

}  // namespace lumoro::videoengine
