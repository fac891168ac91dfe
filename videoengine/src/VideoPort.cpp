#include "videoengine/VideoPort.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <unordered_set>

#include "sipengine/video/CameraCatalog.h"
#include "sipengine/video/CapturePort.h"
#include "videoengine/ConferenceStream.h"
#include "videoengine/I420Picture.h"
#include "videoengine/Status.h"
#include "videoengine/Trace.h"
#include "videoengine/VideoPortClock.h"
#include "videoengine/VideoRenderPort.h"

namespace lumoro::videoengine {
namespace {

constexpr int kDeviceSystemError = 520002;

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The ports made and not yet destroyed: a handle that is none of them (a
// destroyed port, a stray pointer) is refused rather than followed.
std::mutex registryLock;
std::unordered_set<const VideoPort*>& livePorts()
{
    static std::unordered_set<const VideoPort*> ports;
    return ports;
}

bool isLive(const VideoPort* port)
{
    std::lock_guard guard(registryLock);
    return livePorts().count(port) != 0;
}

// A port this code may follow; a handle that is no live port is logged with the operation.
bool real(VideoPort* port, const char* operation)
{
    if (!port || port == kNoVideoPort) return false;
    if (isLive(port)) return true;
    vtrace(2, "%s: refused, %p is no live video port", operation, static_cast<const void*>(port));
    return false;
}

}  // namespace

class VideoPort {
public:
    int direction = 0;
    VideoPortDevice device;
    std::shared_ptr<VideoRenderPort> render;
    std::atomic<bool> running{false};
    std::mutex lock;  // the client, the callbacks and the clocks
    std::shared_ptr<ConferenceStream> client;
    bool destroyClient = false;
    VideoPortCallbacks callbacks;
    VideoClockSource clock{nowMs()};
    VideoClockSource* syncSource = nullptr;
    int64_t syncDifferenceMs = 0;
    std::vector<uint8_t> frameBuffer;
    int cameraToken = 0;

    ~VideoPort()
    {
        if (device.camera && cameraToken) device.camera->removeDestination(cameraToken);
    }

    // A camera picture: to the connected stream while the port runs, then to the capture callback.
    void captured(const video::VideoFrame& picture)
    {
        if (!running) return;
        std::shared_ptr<ConferenceStream> stream;
        std::function<void(const video::VideoFrame&)> callback;
        {
            std::lock_guard guard(lock);
            stream = client;
            callback = callbacks.captured;
        }
        if (stream) stream->sendPicture(picture);
        if (callback) callback(picture);
    }
};

void pjmedia_vid_port_param_default(VideoPortParam* param)
{
    if (param) *param = VideoPortParam{};
}

int pjmedia_vid_port_create(VideoWindowFactory* factory, const VideoPortParam* param, VideoPort** out)
{
    if (!param || !out || (param->direction != kEncodeDirection && param->direction != kRenderDirection))
        return kInvalidArgument;
    if (!param->active) return kNotSupported;
    auto port = std::make_unique<VideoPort>();
    port->direction = param->direction;
    if (param->direction == kRenderDirection) {
        if (!factory) return kInvalidArgument;
        int status = 0;
        port->render = VideoRenderPort::create(*factory, param->window, param->fpsNum, param->fpsDen, status);
        if (!port->render) return status ? status : kDeviceSystemError;
        port->device.window = port->render->device();
    } else {
        const int width = param->width > 0 ? param->width : 640, height = param->height > 0 ? param->height : 360;
        const int fps = param->fpsNum > 0 ? param->fpsNum / std::max(param->fpsDen, 1) : 15;
        vtrace(3, "Opening device %d for %s: size=%dx%d @%d:%d fps", param->captureDevice, "capture", width, height,
               param->fpsNum, param->fpsDen);
        std::string error;
        const int camera = param->captureDevice >= 0 ? param->captureDevice : video::CameraCatalog::defaultCamera();
        port->device.camera = camera >= 0 ? video::CapturePort::forCamera(camera, {width, height, fps}, error) : nullptr;
        if (!port->device.camera) {
            vtrace(3, "Device has no supported format");
            return kDeviceSystemError;
        }
        VideoPort* raw = port.get();
        port->cameraToken = port->device.camera->addDestination([raw](const video::VideoFrame& f) { raw->captured(f); });
    }
    const size_t frameBytes = I420Picture::bytes(param->width > 0 ? param->width : 1920,
                                                 param->height > 0 ? param->height : 1080);
    port->frameBuffer = blackFrameBuffer(param->width, param->height, frameBytes);
    vtrace(4, "pjmedia_vid_port_create, frm_buf_size: %zu", port->frameBuffer.size());
    {
        std::lock_guard guard(registryLock);
        livePorts().insert(port.get());
    }
    *out = port.release();
    return kSuccess;
}

int pjmedia_vid_port_destroy(VideoPort* port)
{
    if (!real(port, "pjmedia_vid_port_destroy")) return kSuccess;
    vtrace(3, "Closing %s..", port->direction == kRenderDirection ? "renderer" : "camera");
    pjmedia_vid_port_stop(port);
    pjmedia_vid_port_disconnect(port);
    {
        std::lock_guard guard(registryLock);
        livePorts().erase(port);
    }
    delete port;
    vtrace(3, "end pjmedia_vid_port_destroy");
    return kSuccess;
}

int pjmedia_vid_port_set_cb(VideoPort* port, VideoPortCallbacks callbacks)
{
    if (!real(port, "pjmedia_vid_port_set_cb")) return kInvalidArgument;
    std::lock_guard guard(port->lock);
    port->callbacks = std::move(callbacks);
    return kSuccess;
}

VideoPortDevice* pjmedia_vid_port_get_stream(VideoPort* port)
{
    return real(port, "pjmedia_vid_port_get_stream") ? &port->device : nullptr;
}

VideoPortDevice* pjmedia_vid_port_get_dev_stream(VideoPort* port)
{
    if (port == kNoVideoPort || !port) vtrace(2, "pjmedia_vid_port_get_dev_stream: refused, no port");
    return real(port, "pjmedia_vid_port_get_dev_stream") ? &port->device : nullptr;
}

ConferenceStream* pjmedia_vid_port_get_passive_port(VideoPort*) { return nullptr; }

VideoClockSource* pjmedia_vid_port_get_clock_src(VideoPort* port)
{
    return real(port, "pjmedia_vid_port_get_clock_src") ? &port->clock : nullptr;
}

int pjmedia_vid_port_set_clock_src(VideoPort* port, VideoClockSource* source)
{
    if (port == kNoVideoPort) return kSuccess;
    if (!real(port, "pjmedia_vid_port_set_clock_src") || !source) return kInvalidArgument;
    std::lock_guard guard(port->lock);
    port->syncSource = source;
    port->syncDifferenceMs = port->clock.startMs - source->startMs;
    return kSuccess;
}

int64_t pjmedia_vid_port_clock_difference_ms(VideoPort* port)
{
    if (!real(port, "pjmedia_vid_port_clock_difference_ms")) return 0;
    std::lock_guard guard(port->lock);
    return port->syncDifferenceMs;
}

int pjmedia_vid_port_connect(VideoPort* port, ConferenceStream* stream, int destroyWithPort)
{
    if (port == kNoVideoPort) return kSuccess;
    if (!real(port, "pjmedia_vid_port_connect") || !stream) return kInvalidArgument;
    vtrace(3, "pjmedia_vid_port_connect, enter");
    auto held = std::static_pointer_cast<ConferenceStream>(stream->shared_from_this());
    {
        std::lock_guard guard(port->lock);
        port->client = held;
        port->destroyClient = destroyWithPort != 0;
    }
    if (port->render) pjmedia_vid_stream_set_dec_vid_port(stream, port->render);
    vtrace(3, "pjmedia_vid_port_connect, connected");
    return kSuccess;
}

int pjmedia_vid_port_disconnect(VideoPort* port)
{
    if (port == kNoVideoPort) return kSuccess;
    if (!real(port, "pjmedia_vid_port_disconnect")) return kInvalidArgument;
    std::shared_ptr<ConferenceStream> client;
    bool destroy = false;
    {
        std::lock_guard guard(port->lock);
        client = std::move(port->client);
        destroy = port->destroyClient;
        port->client.reset();
    }
    if (client && port->render) pjmedia_vid_stream_set_dec_vid_port(client.get(), nullptr);
    if (client && destroy) client->stop();
    return kSuccess;
}

ConferenceStream* pjmedia_vid_port_get_connected_port(VideoPort* port)
{
    if (!real(port, "pjmedia_vid_port_get_connected_port")) return nullptr;
    std::lock_guard guard(port->lock);
    return port->client.get();
}

int pjmedia_vid_port_start(VideoPort* port)
{
    if (port == kNoVideoPort) return kSuccess;
    if (!real(port, "pjmedia_vid_port_start")) return kInvalidArgument;
    if (port->render) port->render->start();
    port->running = true;
    return kSuccess;
}

int pjmedia_vid_port_stop(VideoPort* port)
{
    if (port == kNoVideoPort) return kSuccess;
    if (!real(port, "pjmedia_vid_port_stop")) return kInvalidArgument;
    port->running = false;
    if (port->render) port->render->stop();
    return kSuccess;
}

int pjmedia_vid_port_is_running(VideoPort* port)
{
    return real(port, "pjmedia_vid_port_is_running") && port->running ? 1 : 0;
}

int pjmedia_vid_port_rmt_cam_vid_stream(VideoPort*, VideoPortDevice** stream)
{
    if (stream) *stream = nullptr;
    return kSuccess;
}

int pjmedia_vid_port_adjust_frame_buf_size(VideoPort* port, size_t size)
{
    if (!real(port, "pjmedia_vid_port_adjust_frame_buf_size")) return kInvalidArgument;
    port->frameBuffer.assign(size, 0);
    return kSuccess;
}

size_t pjmedia_vid_port_frame_buf_size(VideoPort* port)
{
    return real(port, "pjmedia_vid_port_frame_buf_size") ? port->frameBuffer.size() : 0;
}

}  // namespace lumoro::videoengine
