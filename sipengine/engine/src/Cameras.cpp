// The engine's camera list, camera and renderer lookup by name, and the
// local preview window.

#include <atomic>
#include <mutex>

#include "EngineState.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/Codecs.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/EngineEvents.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/video/CameraCatalog.h"
#include "sipengine/video/CapturePort.h"
#include "sipengine/video/CaptureWindows.h"
#include "sipengine/video/VideoPorts.h"
#include "sipengine/video/VideoWindowTable.h"

namespace lumoro {
namespace {

constexpr size_t kMaxCameras = 64;

struct Preview {
    std::mutex lock;
    int on = 0;
    int windowId = -1;
    std::shared_ptr<video::RenderDevice> window;
    std::shared_ptr<video::CapturePort> port;
    // With the video engine's ports: the camera's capture window, shared with the calls' sending lines.
    std::shared_ptr<video::CaptureWindow> capture;
    int token = 0;
    std::string lastName;
};

Preview& preview()
{
    static Preview* p = new Preview();
    return *p;
}

std::vector<video::CameraInfo> cameras()
{
    auto list = video::CameraCatalog::list();
    if (list.size() > kMaxCameras) list.resize(kMaxCameras);
    return list;
}

// The video device at that position: a camera, one of the devices after
// them, or none (the empty name).
std::string videoDeviceName(size_t index)
{
    const auto list = cameras();
    if (index < list.size()) return list[index].name;
    const size_t after = index - list.size();
    return after < video::kDevicesAfterCameras.size() ? video::kDevicesAfterCameras[after] : "";
}

}  // namespace

int getCameraCount()
{
    threadCheck();
    printfTrace("getCameraCount()\n");
    if (!engine::state().is_uac_setup.load()) {
        printfTrace("getCameraCount(): uac is not setup. return 0...\n");
        return 0;
    }
    const int count = int(cameras().size() + video::kDevicesAfterCameras.size());
    printfTrace("getCameraCount(): device count: %d\n", count);
    return count;
}

const char* getCameraName(int index)
{
    threadCheck();
    printfTrace("getCameraName()\n");
    std::lock_guard guard(preview().lock);
    preview().lastName.clear();
    if (engine::state().is_uac_setup.load() && index >= 0) {
        preview().lastName = videoDeviceName(size_t(index));
        if (!preview().lastName.empty()) printfTrace("getCameraName(): device name: %s\n", preview().lastName.c_str());
    }
    return preview().lastName.c_str();
}

int VideoCaptureDeviceId(const char* name)
{
    const auto list = cameras();
    for (const auto& camera : list) printfTrace("video: Video Device name: %s\n", camera.name.c_str());
    for (const auto& camera : list) {
        printfTrace("video: VideoCaptureDevice name: %s\n", camera.name.c_str());
        if (name && *name && camera.name == name) return camera.id;
    }
    if (list.empty()) return -1;
    printfTrace("video: VideoCaptureDevice return the first camera: %s\n", list.front().name.c_str());
    return list.front().id;
}

int VideoRendererDeviceId(const char* name)
{
    if (name && *name && std::string(name) == video::kRendererName) return video::CameraCatalog::rendererId();
    return -2;
}

int show_vid_device_preview(int on, int captureDeviceId, int callId)
{
    Preview& p = preview();
    std::unique_lock guard(p.lock);
    printfTrace("show_vid_device_preview, on: %d, preview_on: %d\n", on, p.on);
    if (!on) {
        // A second live call may still show the preview.
        if (!p.on || get_session_count() > 1) {
            printfTrace("show_vid_device_preview, on: %d, already stop\n", on);
            return 0;
        }
        if (p.window) p.window->show(false);
        if (p.port) p.port->removeDestination(p.token);
        p.port.reset();
        if (p.capture) {
            p.capture->tee().removeDestination(p.token);
            video::CaptureWindows::shared().release(p.capture);
        }
        p.capture.reset();
        p.on = 0;
        return 0;
    }
    if (p.on) {
        printfTrace("show_vid_device_preview, on: %d, already on\n", on);
        return 0;
    }
    const VideoSettings& main = mainVideoSettings();
    double scale = main.width > 1300 ? 0.745 : main.width > 1000 ? 1.1 : main.width < 700 ? 1.3 : 1.0;
    video::WindowParams params;
    params.title = "Preview";
    params.x = main.width < 700 ? 165 : 5;
    params.y = 50;
    params.width = int(main.width * scale);
    params.height = int(main.height * scale);
    const int camera = captureDeviceId >= 0 ? captureDeviceId : video::CameraCatalog::defaultCamera();
    std::string error;
    if (!p.window && video::RenderDevice::available()) {
        p.window = video::RenderDevice::create(params);
        p.windowId = video::VideoWindowTable::shared().add(p.window);
    }
    const video::CaptureFormat format{main.width, main.height, main.frameRate};
    std::weak_ptr<video::RenderDevice> window = p.window;
    auto present = [window](const video::VideoFrame& frame) {
        if (auto w = window.lock()) w->present(frame);
    };
    if (camera >= 0 && video::VideoPorts::installed()) {
        // The camera's window of the calls, returned again: the camera is not opened a second time.
        p.capture = video::CaptureWindows::shared().acquire(camera, format, 0, error);
        if (!p.capture) printfTrace("show_vid_device_preview, no capture window: %s\n", error.c_str());
        if (p.capture && p.window) p.token = p.capture->tee().addDestination(present);
    } else if (camera >= 0) {
        p.port = video::CapturePort::forCamera(camera, format, error);
        if (p.port && p.window) p.token = p.port->addDestination(present);
    }
    p.on = 1;
    printfTrace("show_vid_device_preview, on: %d\n", on);
    if (p.window) {
        p.window->setSize(params.width, params.height);
        p.window->setPosition(params.x, params.y);
        p.window->show(true);
        printfTrace("preview_win_wid: %d\n", p.windowId);
    }
    (void)callId;
    return 0;
}

}  // namespace lumoro
