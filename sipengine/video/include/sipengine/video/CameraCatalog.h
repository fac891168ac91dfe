#pragma once
// The cameras of this machine: V4L2 capture devices (/dev/video*) and the
// virtual cameras named by the setting "VideoVirtualCameras" (a list of
// {"name": ..., "pattern": ...}; the pattern is an FFmpeg lavfi source such
// as "testsrc2=size=640x360:rate=15"). Device ids are positions in the
// list: the V4L2 devices first, then the virtual ones. The engine's list of
// video devices goes on after the cameras with the four devices of the video
// layer that capture no camera, the renderer first.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace lumoro::video {

inline constexpr const char* kVirtualCamerasKey = "VideoVirtualCameras";
inline constexpr const char* kRendererName = "SDL renderer";
// The video devices after the cameras: the renderer, the shared conference
// window, the desktop share's picture and the local preview window.
inline constexpr std::array<const char*, 4> kDevicesAfterCameras{kRendererName, "Lumoro video", "Desktop share",
                                                                 "Preview"};

struct CameraInfo {
    int id = -1;
    std::string name;
    std::string source;  // device path or lavfi pattern
    bool isVirtual = false;
};

class CameraCatalog {
public:
    static std::vector<CameraInfo> list();
    static std::optional<CameraInfo> find(int id);
    // Id of the camera with that name, -1 when none.
    static int idByName(const std::string& name);
    // The default capture device (the first camera), -1 when there is none.
    static int defaultCamera();
    // Id of the one renderer (after the cameras).
    static int rendererId();
};

}  // namespace lumoro::video
