/*
 * Adapts the SIP stack's port interface to the engine's pjmedia_vid_port_* functions. Most methods
 * turn the opaque handle back into the engine's VideoPort and forward the call, passing its status
 * on unchanged. The real decisions are in create(), which translates the parameters and settles
 * whether a render port opens a window. The window factory is held in an atomic, so it can be
 * replaced while ports are being created.
 */
#include "EngineVideoPorts.h"

#include "ConferenceWindowHandle.h"
#include "videoengine/ConferenceStream.h"
#include "videoengine/OfferedWindow.h"
#include "videoengine/Status.h"
#include "videoengine/Trace.h"
#include "videoengine/VideoPort.h"
#include "videoengine/VideoPortClock.h"

namespace lumoro::videoengine {
namespace {

VideoPort* own(video::VideoPortHandle* port) { return videoPortOf(port); }

}  // namespace

EngineVideoPorts& EngineVideoPorts::shared()
{
    static EngineVideoPorts* ports = new EngineVideoPorts();  // the stack may call it until the process ends
    return *ports;
}

void EngineVideoPorts::paramDefault(video::VideoPortParams& params)
{
    // Just the active flag and the direction are taken from the engine's defaults; the remaining
    // fields keep the stack's own initial values.
    VideoPortParam defaults;
    pjmedia_vid_port_param_default(&defaults);
    params = video::VideoPortParams{};
    params.active = defaults.active;
    params.direction = defaults.direction;
}

int EngineVideoPorts::create(const video::VideoPortParams& params, video::VideoPortHandle** out)
{
    if (!out) return kInvalidArgument;
    VideoPortParam param;
    pjmedia_vid_port_param_default(&param);
    // Any direction other than render is treated as encode.
    param.direction = params.direction == video::kPortRender ? kRenderDirection : kEncodeDirection;
    param.active = params.active;
    param.captureDevice = params.captureDevice;
    param.width = params.width;
    param.height = params.height;
    param.fpsNum = params.fpsNum;
    param.fpsDen = params.fpsDen;
    param.clockRate = params.clockRate;
    param.window.hidden = params.hidden;
    VideoWindowFactory* factory = nullptr;
    if (param.direction == kRenderDirection && !params.windowless) {
        // The offered window is set up before factory_ is read, so a factory registered during
        // that call is already used for this port.
        prepareOfferedWindow();
        factory = factory_;
    }
    // A render port without a factory is windowless, whether the caller asked for that or no
    // window was available; the trace below is for the second case. An encode port also has no
    // factory but is not marked windowless.
    param.windowless = param.direction == kRenderDirection && !factory;
    if (param.windowless && !params.windowless)
        vtrace(3, "pjmedia_vid_port_create, no video window: the pictures are decoded and not shown");
    // Starts as null and is handed to the caller through out whatever the status, so the status
    // has to be checked before the handle is used.
    VideoPort* port = nullptr;
    const int status = pjmedia_vid_port_create(factory, &param, &port);
    *out = videoPortHandle(port);
    return status;
}

int EngineVideoPorts::destroy(video::VideoPortHandle* port) { return pjmedia_vid_port_destroy(own(port)); }

int EngineVideoPorts::connect(video::VideoPortHandle* port, video::VideoStream& stream)
{
    // The engine connects ports to its own stream type, so any other kind of VideoStream is
    // refused before the port is touched.
    auto* conference = dynamic_cast<ConferenceStream*>(&stream);
    if (!conference) return kInvalidArgument;
    return pjmedia_vid_port_connect(own(port), conference, 0);
}

int EngineVideoPorts::connect(video::VideoPortHandle* port, std::shared_ptr<video::VideoTee> tee)
{
    return pjmedia_vid_port_connect_tee(own(port), std::move(tee));
}

int EngineVideoPorts::disconnect(video::VideoPortHandle* port) { return pjmedia_vid_port_disconnect(own(port)); }
int EngineVideoPorts::start(video::VideoPortHandle* port) { return pjmedia_vid_port_start(own(port)); }
int EngineVideoPorts::stop(video::VideoPortHandle* port) { return pjmedia_vid_port_stop(own(port)); }
bool EngineVideoPorts::isRunning(video::VideoPortHandle* port) { return pjmedia_vid_port_is_running(own(port)) != 0; }
bool EngineVideoPorts::hasStream(video::VideoPortHandle* port) { return pjmedia_vid_port_get_stream(own(port)); }

// Makes a new handle object on each call, so two results for the same port are different pointers
// to one window. The result is null when the port has no device or the device has no window.
std::shared_ptr<video::VideoWindowHandle> EngineVideoPorts::window(video::VideoPortHandle* port)
{
    VideoPortDevice* device = pjmedia_vid_port_get_stream(own(port));
    if (!device || !device->window) return nullptr;
    return std::make_shared<ConferenceWindowHandle>(device->window);
}

video::PassiveVideoPort* EngineVideoPorts::passivePort(video::VideoPortHandle* port)
{
    return pjmedia_vid_port_get_passive_port(own(port));
}

}  // namespace lumoro::videoengine
