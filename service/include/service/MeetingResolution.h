#pragma once
// The capture size of a meeting joined by its key, from the "resolution" the
// join information names: "QVGA" 320 by 240, "720p" 1280 by 720, anything
// else (VGA included) 640 by 480.

#include <string>

namespace lumoro {

struct CaptureSize {
    int width;
    int height;
};

inline CaptureSize captureSizeForResolution(const std::string& resolution) {
    if (resolution == "QVGA") return {320, 240};
    if (resolution == "720p") return {1280, 720};
    return {640, 480};
}

}  // namespace lumoro
