/*
 * Joins a camera or a window to a conference stream behind a port handle. pjmedia_vid_port_create
 * builds the port and enters it in the live set; calls that follow a handle look it up there
 * first. Camera pictures arrive in captured, which passes them to the connected stream, the tee
 * and the callback. On an active render port a clock thread runs decodingTick, which pulls from
 * the stream and then presents the device; a passive one has no clock and is fed through putFrame.
 * Create, connect and start come in that order, while destroy stops and disconnects by itself.
 */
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
#include "sipengine/video/VideoTee.h"
#include "videoengine/LayoutState.h"
#include "videoengine/WindowDeviceStream.h"

namespace lumoro::videoengine {
namespace {

constexpr int kDeviceSystemError = 520002;

// Steady time has no fixed epoch and does not follow changes of the wall clock, so these values
// only mean something when subtracted from one another.
int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The ports made and not yet destroyed: a handle that is none of them (a
// destroyed port, a stray pointer) is refused rather than followed.
std::mutex registryLock;
// Built on first use. Callers hold registryLock for as long as they touch the set.
std::unordered_set<const VideoPort*>& livePorts()
{
    static std::unordered_set<const VideoPort*> ports;
    return ports;
}

// The lock is released on return, so the answer does not keep the port alive: a port must not be
// destroyed while another call on it is still under way.
bool isLive(const VideoPort* port)
{
    std::lock_guard guard(registryLock);
    return livePorts().count(port) != 0;
}

// A port this code may follow; a handle that is no live port is logged with the operation.
bool real(VideoPort* port, const char* operation)
{
    // Null and kNoVideoPort are ordinary "no port" values and are refused without a trace line;
    // only a stray handle is logged.
    if (!port || port == kNoVideoPort) return false;
    if (isLive(port)) return true;
    vtrace(2, "%s: refused, %p is no live video port", operation, static_cast<const void*>(port));
    return false;
}

}  // namespace

// running is atomic because the camera callback tests it without the lock. The stream, tee and
// callbacks are swapped under lock and copied out before use.
class VideoPort : public video::VideoPortHandle {
public:
    int direction = 0;
    bool active = true;
    VideoPortDevice device;
    // Set only for a render port created with active false; otherwise it stays null.
    std::unique_ptr<VideoPassivePort> passive;
    std::atomic<bool> running{false};
    std::mutex lock;  // the client, the callbacks and the clocks
    std::shared_ptr<ConferenceStream> client;
    std::shared_ptr<video::VideoTee> tee;
    // When true, disconnecting also stops the stream.
    bool destroyClient = false;
    VideoPortCallbacks callbacks;
    VideoClockSource clock{nowMs()};
    VideoClockSource* syncSource = nullptr;
    // This port's start time minus the source's, worked out once when the source is set.
    int64_t syncDifferenceMs = 0;
    std::vector<uint8_t> frameBuffer;
    // Zero means that no destination was registered, and the destructor then has nothing to
    // withdraw.
    int cameraToken = 0;
    // The decoding clock of an active render port.
    std::unique_ptr<VideoPortClock> decodingClock;
    PortRate rate;
    int clockRate = 0;

    ~VideoPort() override
    {
        // The camera's callback holds a raw pointer to this port, so it has to be withdrawn before
        // the port's memory goes.
        if (device.camera && cameraToken) device.camera->removeDestination(cameraToken);
    }

    // A camera picture: to the connected port while the port runs, then to the capture callback.
    void captured(const video::VideoFrame& picture)
    {
        if (!running) return;
        std::shared_ptr<ConferenceStream> stream;
        std::shared_ptr<video::VideoTee> fanOut;
        std::function<void(const video::VideoFrame&)> callback;
        {
            // Copies are taken under the lock and called after it is released: a callback may then
            // call port functions that take the same lock, and the shared pointers keep the stream
            // and tee alive if a disconnect happens meanwhile.
            std::lock_guard guard(lock);
            stream = client;
            fanOut = tee;
            callback = callbacks.captured;
        }
        if (stream) stream->sendPicture(picture);
        if (fanOut) fanOut->putFrame(picture);
        if (callback) callback(picture);
    }

    // dec_clock_cb: the connected stream's decoding port, then the device stream's newest picture.
    void decodingTick()
    {
        std::shared_ptr<ConferenceStream> stream;
        std::function<void()> callback;
        {
            std::lock_guard guard(lock);
            stream = client;
            callback = callbacks.rendered;
        }
        if (stream) {
            // A failed pull is only traced. The device is still presented and the rendered
            // callback still runs, so one bad frame does not interrupt the drawing.
            const int status = stream->getFrame();
            if (status != kSuccess) {
                vtrace(4, "pjmedia_port_get_frame failed, status: %d", status);
                vtrace(4, "dec_clock_cb, skip pjmedia_vid_dev_stream_put_frame, vidstream_render_cb failed");
            }
        }
        if (device.render) device.render->present();
        if (callback) callback();
    }
};

int VideoPassivePort::putFrame(const video::VideoFrame& frame)
{
    // While the call flag is 1 the passive port draws nothing: the frame is counted as dropped and
    // the caller still gets success.
    if (LayoutState::shared().vidCallStarted.load() == 1) {
        ++dropped_;
        return kSuccess;
    }
    if (!frame.valid()) return kSuccess;
    device_->put({.data = const_cast<uint8_t*>(frame.data.data()), .width = frame.width, .height = frame.height});
    device_->present();
    ++shown_;
    return kSuccess;
}

void pjmedia_vid_port_param_default(VideoPortParam* param)
{
    if (param) *param = VideoPortParam{};
}

namespace {

int createRender(VideoWindowFactory* factory, const VideoPortParam& param, VideoPort& port)
{
    // A window needs a factory to come from; only a windowless port can do without one.
    if (!factory && !param.windowless) return kInvalidArgument;
    // Low rates are raised here: 15/1 becomes 45/1, with an interval of 1000000 / 45 = 22222
    // microseconds.
    port.rate = portClockRate(kRenderDirection, param.fpsNum, param.fpsDen);
    vtrace(3, "Opening device %s for %s: format=%s, size=%dx%d @%d:%d fps",
           param.windowless ? "none" : VideoWindowFactory::deviceName(param.window.device).c_str(), "rendering",
           param.window.format == WindowPixelFormat::RGBA ? "RGBA" : "I420", param.width, param.height, port.rate.num,
           port.rate.den);
    int status = 0;
    port.device.render = WindowDeviceStream::open(param.windowless ? nullptr : factory, param.window, status);
    // The open can yield no stream while leaving status at zero; the fallback code keeps that from
    // being returned as success.
    if (!port.device.render) return status ? status : kDeviceSystemError;
    port.device.window = port.device.render->window();
    if (!param.active) {
        port.passive = std::make_unique<VideoPassivePort>(port.device.render);
        return kSuccess;
    }
    // The window is passive (nothing calls back): the port's clock drives the decoding and the drawing.
    port.clockRate = 2 * param.clockRate;
    vtrace(3, "pjmedia_vid_port_create, increase decode clock, dec clock_rate: %d, interval: %lld", port.clockRate,
           (long long)port.rate.intervalUs);
    port.decodingClock = std::make_unique<VideoPortClock>();
    return kSuccess;
}

int createCapture(const VideoPortParam& param, VideoPort& port)
{
    if (!param.active) return kNotSupported;
    const int width = param.width > 0 ? param.width : 640, height = param.height > 0 ? param.height : 360;
    // Whole frames per second, rounded down: 30000/1001 gives 29. A zero or negative denominator
    // counts as 1, and a missing rate becomes 15.
    const int fps = param.fpsNum > 0 ? param.fpsNum / std::max(param.fpsDen, 1) : 15;
    vtrace(3, "Opening device %d for %s: size=%dx%d @%d:%d fps", param.captureDevice, "capture", width, height,
           param.fpsNum, param.fpsDen);
    std::string error;
    // A negative device number asks for the default camera. If that is negative too, no camera is
    // opened and the error text stays empty.
    const int camera = param.captureDevice >= 0 ? param.captureDevice : video::CameraCatalog::defaultCamera();
    port.device.camera = camera >= 0 ? video::CapturePort::forCamera(camera, {width, height, fps}, error) : nullptr;
    if (!port.device.camera) {
        vtrace(2, "Device has no supported format%s%s", error.empty() ? "" : ": ", error.c_str());
        return kDeviceSystemError;
    }
    // The port is on the heap and keeps its address when create releases it to the caller, so the
    // raw pointer holds until the destructor removes the destination.
    VideoPort* raw = &port;
    port.cameraToken = port.device.camera->addDestination([raw](const video::VideoFrame& f) { raw->captured(f); });
    return kSuccess;
}

}  // namespace

int pjmedia_vid_port_create(VideoWindowFactory* factory, const VideoPortParam* param, VideoPort** out)
{
    // The direction must equal one of the two constants. *out is written only on success, so a
    // caller must not read it after an error.
    if (!param || !out || (param->direction != kEncodeDirection && param->direction != kRenderDirection))
        return kInvalidArgument;
    if (!param->active && param->direction == kEncodeDirection) return kNotSupported;
    auto port = std::make_unique<VideoPort>();
    port->direction = param->direction;
    port->active = param->active;
    const int status = param->direction == kRenderDirection ? createRender(factory, *param, *port)
                                                             : createCapture(*param, *port);
    // Returning here destroys the partly built port through its unique_ptr.
    if (status != kSuccess) return status;
    const size_t frameBytes = I420Picture::bytes(param->width > 0 ? param->width : 1920,
                                                 param->height > 0 ? param->height : 1080);
    port->frameBuffer = blackFrameBuffer(param->width, param->height, frameBytes);
    {
        // Registered last, so a port whose creation failed never becomes a handle the other calls
        // accept.
        std::lock_guard guard(registryLock);
        livePorts().insert(port.get());
    }
    *out = port.release();
    return kSuccess;
}

int pjmedia_vid_port_destroy(VideoPort* port)
{
    // A handle that is no live port still yields success, so destroying the same port twice in
    // sequence does nothing the second time.
    if (!real(port, "pjmedia_vid_port_destroy")) return kSuccess;
    vtrace(3, "Closing %s..", port->direction == kRenderDirection ? "renderer" : "camera");
    // Stop and disconnect check the registry themselves, so the port must still be listed here.
    // Stopping also joins the clock thread, which leaves no tick running when the port is deleted.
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
    // The whole set is replaced, so a callback left empty switches that notification off. A
    // picture or tick already under way may still call the old one.
    port->callbacks = std::move(callbacks);
    return kSuccess;
}

VideoPortDevice* pjmedia_vid_port_get_stream(VideoPort* port)
{
    // The pointer leads into the port itself and is valid only until the port is destroyed.
    return real(port, "pjmedia_vid_port_get_stream") ? &port->device : nullptr;
}

VideoPortDevice* pjmedia_vid_port_get_dev_stream(VideoPort* port)
{
    // The check in the next line is silent for these two values, so they are traced here.
    if (port == kNoVideoPort || !port) vtrace(2, "pjmedia_vid_port_get_dev_stream: refused, no port");
    return real(port, "pjmedia_vid_port_get_dev_stream") ? &port->device : nullptr;
}

VideoPassivePort* pjmedia_vid_port_get_passive_port(VideoPort* port)
{
    return real(port, "pjmedia_vid_port_get_passive_port") ? port->passive.get() : nullptr;
}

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
    // Positive when this port started later: starts of 5000 and 4200 give 800. Only the difference
    // is worked out here; the source is not read again for it.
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
    if (!real(port, "pjmedia_vid_port_connect") || !stream || !port->active) return kInvalidArgument;
    vtrace(3, "pjmedia_vid_port_connect, enter");
    // The stream must already be owned by a shared_ptr, or shared_from_this throws. The port then
    // shares ownership until it is disconnected. Before joining another stream, disconnect: only
    // that clears the render settings from the old one.
    auto held = std::static_pointer_cast<ConferenceStream>(stream->shared_from_this());
    {
        std::lock_guard guard(port->lock);
        port->client = held;
        port->destroyClient = destroyWithPort != 0;
    }
    if (port->direction == kRenderDirection) {
        // The display composition renders through the device stream; the port's clock pulls the decoding.
        stream->setRenderDevice(port->device.render);
        stream->setDecodingPort(port);
        stream->setDecodingPulled(true);
    }
    vtrace(3, "pjmedia_vid_port_connect, connected");
    return kSuccess;
}

int pjmedia_vid_port_connect_tee(VideoPort* port, std::shared_ptr<video::VideoTee> tee)
{
    if (port == kNoVideoPort) return kSuccess;
    // Only an active capture port can feed a tee. A stream and a tee may be connected together,
    // and each then receives the pictures.
    if (!real(port, "pjmedia_vid_port_connect") || !tee || !port->active || port->direction != kEncodeDirection)
        return kInvalidArgument;
    vtrace(3, "pjmedia_vid_port_connect, enter");
    {
        std::lock_guard guard(port->lock);
        port->tee = std::move(tee);
    }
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
        // The stream is taken out under the lock and detached outside it, so calls into the stream
        // are made without holding the port's lock.
        client = std::move(port->client);
        destroy = port->destroyClient;
        port->client.reset();
        port->tee.reset();
    }
    // Undoes the three settings that connecting a render port made on the stream.
    if (client && port->direction == kRenderDirection) {
        client->setRenderDevice(nullptr);
        client->setDecodingPort(nullptr);
        client->setDecodingPulled(false);
    }
    if (client && destroy) client->stop();
    return kSuccess;
}

ConferenceStream* pjmedia_vid_port_get_connected_port(VideoPort* port)
{
    if (!real(port, "pjmedia_vid_port_get_connected_port")) return nullptr;
    std::lock_guard guard(port->lock);
    // A borrowed pointer: the port's own reference keeps the stream alive only until it is
    // disconnected.
    return port->client.get();
}

int pjmedia_vid_port_start(VideoPort* port)
{
    if (port == kNoVideoPort) return kSuccess;
    if (!real(port, "pjmedia_vid_port_start")) return kInvalidArgument;
    if (port->device.render) port->device.render->start();
    port->running = true;
    // The clock starts last, so the first tick finds the device started and running set.
    if (port->decodingClock) port->decodingClock->start(port->rate, [port] { port->decodingTick(); });
    return kSuccess;
}

int pjmedia_vid_port_stop(VideoPort* port)
{
    if (port == kNoVideoPort) return kSuccess;
    if (!real(port, "pjmedia_vid_port_stop")) return kInvalidArgument;
    port->running = false;
    // The device stops before the clock, because stopping the clock joins its thread. That thread
    // may be inside a drawing, and if this call is on the main thread, neither would otherwise
    // move on.
    if (port->device.render) port->device.render->stop();  // a drawing waiting for the main thread gives up
    if (port->decodingClock) port->decodingClock->stop();
    return kSuccess;
}

video::VideoPortHandle* videoPortHandle(VideoPort* port) { return port; }
// Null when the handle is null or is some other kind of VideoPortHandle.
VideoPort* videoPortOf(video::VideoPortHandle* handle) { return dynamic_cast<VideoPort*>(handle); }

VideoPortClockInfo pjmedia_vid_port_clock_info(VideoPort* port)
{
    // Ports without a decoding clock, which are the capture and passive ones, report an empty
    // record.
    if (!real(port, "pjmedia_vid_port_clock_info") || !port->decodingClock) return {};
    return {port->running.load(), true, port->clockRate, port->rate.intervalUs, port->decodingClock->ticks()};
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
    // The old contents are discarded and the whole buffer is set to zero, even when it only grows.
    port->frameBuffer.assign(size, 0);
    return kSuccess;
}

size_t pjmedia_vid_port_frame_buf_size(VideoPort* port)
{
    return real(port, "pjmedia_vid_port_frame_buf_size") ? port->frameBuffer.size() : 0;
}

}  // namespace lumoro::videoengine
