/*
 * Shares one camera among its users: a capture port feeds a tee, and the tee feeds a hidden
 * preview render port and whatever else is added to it. The first `acquire` builds this set and
 * later ones count a further use of it. Each successful `acquire` needs one `release`, and the
 * last one takes the set out of the table. A failed `acquire` leaves no entry behind.
 */
#include "sipengine/video/CaptureWindows.h"

#include "platform/core/Log.h"
#include "sipengine/video/CameraCatalog.h"

namespace lumoro::video {

CaptureWindow::CaptureWindow(VideoPorts& ports, int cameraId, VideoPortHandle* capture, VideoPortHandle* render,
                             std::shared_ptr<VideoTee> tee)
    : ports_(ports), cameraId_(cameraId), capture_(capture), render_(render), tee_(std::move(tee))
{
    if (PassiveVideoPort* passive = passivePort())
        rendererToken_ = tee_->addDestination([passive](const VideoFrame& frame) { passive->putFrame(frame); });
}

CaptureWindow::~CaptureWindow()
{
    // The source is stopped and cut from the tee before anything it feeds is taken away.
    ports_.stop(capture_);
    LUM_LOG_INFO("camera %d: capture port stopped", cameraId_);
    ports_.disconnect(capture_);
    LUM_LOG_INFO("camera %d: capture port disconnected", cameraId_);
    // Waits for a delivery in progress; the destination holds a bare pointer to the render port's
    // passive side, so it must be gone before that port is destroyed.
    if (rendererToken_) tee_->removeDestination(rendererToken_);
    ports_.stop(render_);
    ports_.destroy(capture_);
    LUM_LOG_INFO("camera %d: capture port destroyed", cameraId_);
    ports_.destroy(render_);
}

PassiveVideoPort* CaptureWindow::passivePort() const { return render_ ? ports_.passivePort(render_) : nullptr; }

CaptureWindows& CaptureWindows::shared()
{
    // Not deleted, so no destructor runs at exit while a stream may still call `release`.
    static CaptureWindows* windows = new CaptureWindows();  // streams may release until the process ends
    return *windows;
}

std::shared_ptr<CaptureWindow> CaptureWindows::acquire(int cameraId, const CaptureFormat& format, int subType,
                                                       std::string& error)
{
    VideoPorts* ports = VideoPorts::installed();
    if (!ports) {
        error = "no video ports";
        return nullptr;
    }
    // A negative id means the default camera. The table is keyed by the resolved id, so asking for
    // -1 and for 0 shares one window.
    const int camera = cameraId >= 0 ? cameraId : CameraCatalog::defaultCamera();
    if (camera < 0) {
        error = "no camera";
        return nullptr;
    }
    std::lock_guard guard(lock_);
    // Makes an empty entry when there is none, which is why the failure paths below erase it.
    Entry& entry = windows_[camera];
    if (entry.window) {
        // A later user gets the window as it was first made; its own format and sub type are not
        // applied.
        ++entry.uses;
        LUM_LOG_INFO("create_vid_win: the preview window of camera %d is used again (%d uses)", camera, entry.uses);
        return entry.window;
    }
    LUM_LOG_DEBUG("Creating video window: type=preview, cap_id=%d, rend_id=%d, sub_type=%d", camera,
                  CameraCatalog::rendererId(), subType);
    VideoPortParams capture;
    ports->paramDefault(capture);
    capture.direction = kPortCapture;
    capture.captureDevice = camera;
    capture.width = format.width;
    capture.height = format.height;
    capture.fpsNum = format.fps;
    capture.subType = subType;
    VideoPortParams render;
    ports->paramDefault(render);
    render.direction = kPortRender;
    // Not active: the tee puts pictures to this port.
    render.active = false;
    render.windowless = true;
    render.hidden = true;
    render.width = format.width;
    render.height = format.height;
    render.fpsNum = format.fps;
    render.subType = subType;
    if (subType != 0) LUM_LOG_DEBUG("set vp_param.vidparam.sub_type =%d", subType);
    VideoPortHandle* capturePort = nullptr;
    VideoPortHandle* renderPort = nullptr;
    int status = ports->create(capture, &capturePort);
    if (status != 0) {
        windows_.erase(camera);
        error = "the camera's capture port was not made (" + std::to_string(status) + ")";
        return nullptr;
    }
    if ((status = ports->create(render, &renderPort)) != 0) {
        // No window owns the capture port yet, so it is destroyed by hand.
        ports->destroy(capturePort);
        windows_.erase(camera);
        error = "the preview's render port was not made (" + std::to_string(status) + ")";
        return nullptr;
    }
    LUM_LOG_INFO("camera %d: capture port made", camera);
    auto tee = std::make_shared<VideoTee>();
    ports->connect(capturePort, tee);
    LUM_LOG_INFO("camera %d: capture port connected to its tee", camera);
    // From here the window owns both ports, and its destructor clears them up if the start below
    // fails.
    auto window = std::make_shared<CaptureWindow>(*ports, camera, capturePort, renderPort, tee);
    // The renderer runs before the camera does, ready for the first picture.
    ports->start(renderPort);
    if ((status = ports->start(capturePort)) != 0) {
        windows_.erase(camera);
        error = "the camera's capture port did not start (" + std::to_string(status) + ")";
        return nullptr;
    }
    LUM_LOG_INFO("camera %d: capture port started, running %d", camera, ports->isRunning(capturePort) ? 1 : 0);
    entry.window = window;
    entry.uses = 1;
    return window;
}

void CaptureWindows::release(const std::shared_ptr<CaptureWindow>& window)
{
    if (!window) return;
    std::shared_ptr<CaptureWindow> last;
    {
        std::lock_guard guard(lock_);
        auto it = windows_.find(window->cameraId());
        // A window that is no longer the camera's current one is ignored, so it cannot lower
        // another window's count.
        if (it == windows_.end() || it->second.window != window) return;
        // After two acquires the first release leaves 1 and returns; the second reaches 0 and goes
        // on.
        if (--it->second.uses > 0) return;
        // `last` outlives the guard's block. The caller's own reference can put the teardown off
        // further, until it is dropped.
        last = std::move(it->second.window);
        windows_.erase(it);
    }
    // Torn down outside the lock: stopping the camera waits for its threads.
}

// Counts no use, so no `release` is owed for the result. A negative id is not turned into the
// default camera here.
std::shared_ptr<CaptureWindow> CaptureWindows::find(int cameraId) const
{
    std::lock_guard guard(lock_);
    auto it = windows_.find(cameraId);
    return it == windows_.end() ? nullptr : it->second.window;
}

}  // namespace lumoro::video
