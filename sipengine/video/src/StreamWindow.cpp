/*
 * Ties the life of a render port to an object. open takes the installed ports, creates a port from
 * the stream's decode size and frame rate, connects it to the stream and starts it; the destructor
 * stops, disconnects and destroys it in the reverse order. A failure to create or connect gives
 * null and a reason in the error text, while a failed start still returns the window.
 */
#include "sipengine/video/StreamWindow.h"

#include "platform/core/Log.h"
#include "sipengine/video/CameraCatalog.h"
#include "sipengine/video/VideoStream.h"

namespace lumoro::video {

std::shared_ptr<StreamWindow> StreamWindow::open(VideoStream& stream, const VideoStreamConfig& config,
                                                 std::string& error)
{
    VideoPorts* ports = VideoPorts::installed();
    if (!ports) {
        error = "no video ports";
        return nullptr;
    }
    LUM_LOG_DEBUG("Creating video window: type=stream, cap_id=%d, rend_id=%d, sub_type=%d", -1,
                  CameraCatalog::rendererId(), config.subType);
    VideoPortParams params;
    ports->paramDefault(params);
    params.direction = kPortRender;
    params.width = config.decodeWidth;
    params.height = config.decodeHeight;
    // The rate is given as a fraction, so 30 frames per second is 30 over 1.
    params.fpsNum = config.encoder.frameRate;
    params.fpsDen = 1;
    params.clockRate = 90000;
    params.subType = config.subType;
    if (config.subType != 0) LUM_LOG_DEBUG("set vp_param.vidparam.sub_type =%d", config.subType);
    VideoPortHandle* port = nullptr;
    int status = ports->create(params, &port);
    if (status != 0) {
        error = "the render port was not made (" + std::to_string(status) + ")";
        return nullptr;
    }
    LUM_LOG_INFO("call %d video line %d: render port made", config.callId, config.mediaIndex);
    // From here the window owns the port. If connecting fails, the return below runs the
    // destructor, so the port is destroyed without further code; it also means that stop and
    // disconnect are called on a port that was never connected or started.
    std::shared_ptr<StreamWindow> window(new StreamWindow(*ports, port, config.callId, config.mediaIndex));
    if ((status = ports->connect(port, stream)) != 0) {
        error = "the render port was not connected (" + std::to_string(status) + ")";
        return nullptr;
    }
    LUM_LOG_INFO("call %d video line %d: render port connected to the stream's decoding", config.callId,
                 config.mediaIndex);
    // A renderer that cannot start does not fail the line: its stream keeps running.
    if ((status = ports->start(port)) != 0)
        LUM_LOG_WARN("call %d video line %d: the render port did not start (%d)", config.callId, config.mediaIndex,
                     status);
    LUM_LOG_INFO("call %d video line %d: render port started, running %d, device stream %s", config.callId,
                 config.mediaIndex, ports->isRunning(port) ? 1 : 0, ports->hasStream(port) ? "yes" : "none");
    return window;
}

// The ports are kept by reference, so the installed VideoPorts must outlive each window made from
// it.
StreamWindow::StreamWindow(VideoPorts& ports, VideoPortHandle* port, int callId, int mediaIndex)
    : ports_(ports), port_(port), callId_(callId), mediaIndex_(mediaIndex)
{
}

StreamWindow::~StreamWindow()
{
    ports_.stop(port_);
    LUM_LOG_INFO("call %d video line %d: render port stopped", callId_, mediaIndex_);
    ports_.disconnect(port_);
    LUM_LOG_INFO("call %d video line %d: render port disconnected", callId_, mediaIndex_);
    ports_.destroy(port_);
    LUM_LOG_INFO("call %d video line %d: render port destroyed", callId_, mediaIndex_);
}

std::shared_ptr<VideoWindowHandle> StreamWindow::window() const { return ports_.window(port_); }

}  // namespace lumoro::video
