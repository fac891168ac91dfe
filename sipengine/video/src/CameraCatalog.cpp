/*
 * Builds the camera list from two sources: the V4L2 nodes that can capture, then the virtual
 * cameras set in the user defaults. No list is kept: each query scans again, so an id is a
 * position at that moment and can shift when a camera comes or goes. The renderer's id is the
 * list's length, one past the last camera.
 */
#include "sipengine/video/CameraCatalog.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "platform/core/UserDefaults.h"

namespace lumoro::video {
namespace {

std::vector<CameraInfo> v4l2Cameras()
{
    std::vector<CameraInfo> out;
    for (int n = 0; n < 64; ++n) {
        const std::string path = "/dev/video" + std::to_string(n);
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0) continue;
        v4l2_capability caps{};
        if (::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0) {
            // `capabilities` describes the whole device and `device_caps` this one node, where the
            // driver fills it. Without the distinction a camera's metadata node would be listed as
            // a camera too.
            const uint32_t device = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
            if (device & V4L2_CAP_VIDEO_CAPTURE) {
                CameraInfo info;
                info.name = reinterpret_cast<const char*>(caps.card);
                info.source = path;
                out.push_back(info);
            }
        }
        ::close(fd);
    }
    return out;
}

}  // namespace

std::vector<CameraInfo> CameraCatalog::list()
{
    std::vector<CameraInfo> cameras = v4l2Cameras();
    const plat::Value configured = plat::UserDefaults::standard().value(kVirtualCamerasKey);
    if (configured.is_array()) {
        for (const auto& entry : configured) {
            if (!entry.is_object() || !entry.contains("name") || !entry.contains("pattern")) continue;
            if (!entry["name"].is_string() || !entry["pattern"].is_string()) continue;
            CameraInfo info;
            info.name = entry["name"].get<std::string>();
            info.source = entry["pattern"].get<std::string>();
            info.isVirtual = true;
            cameras.push_back(info);
        }
    }
    // Numbered after unusable entries were skipped, so ids have no gaps: two V4L2 cameras and one
    // virtual get 0, 1 and 2, and the renderer 3.
    for (size_t i = 0; i < cameras.size(); ++i) cameras[i].id = int(i);
    return cameras;
}

std::optional<CameraInfo> CameraCatalog::find(int id)
{
    const auto cameras = list();
    if (id < 0 || id >= int(cameras.size())) return std::nullopt;
    return cameras[size_t(id)];
}

int CameraCatalog::idByName(const std::string& name)
{
    // Of cameras with the same name the first wins, a V4L2 one before a virtual one.
    for (const auto& camera : list()) {
        if (camera.name == name) return camera.id;
    }
    return -1;
}

int CameraCatalog::defaultCamera() { return list().empty() ? -1 : 0; }

int CameraCatalog::rendererId() { return int(list().size()); }

}  // namespace lumoro::video
