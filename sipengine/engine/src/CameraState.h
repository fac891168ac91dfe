#pragma once
// The camera flags shared by discovery, the preview and the RTSP camera
// slots; each is written by the operations that own it and the threads
// they start, and polled by the others.

#include <atomic>

namespace lumoro::engine {

struct CameraState {
    std::atomic<int> discoveryStarted{0};
    std::atomic<int> probeStopped{1};
    std::atomic<int> previewStarted{0};
    std::atomic<int> previewCamerasStarted{0};
    std::atomic<int> previewStopping{0};
    std::atomic<int> monitoringAutoStyle{0};
    std::atomic<int> streamingServerStarted{0};
};

CameraState& cameraState();

}  // namespace lumoro::engine
