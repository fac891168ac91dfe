#pragma once
// One still picture from the machine's default camera (the video path's
// capture: a V4L2 device or a virtual lavfi camera), fitted into 640 by 640
// pixels, as PNG data on the main queue. Main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lumoro {

class CameraStill {
public:
    static constexpr int kLargestSide = 640;
    // The PNG, or none when the camera gave no picture.
    using Done = std::function<void(std::optional<std::string> png)>;

    // Whether the machine has a camera to take a still from.
    static bool available();
    // Starts the default camera, keeps its first picture and stops it;
    // false (and `done` never runs) when there is no camera or it cannot start.
    static bool take(Done done);
};

}  // namespace lumoro
