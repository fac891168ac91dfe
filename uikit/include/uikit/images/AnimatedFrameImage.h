#pragma once
// One frame of an animated image with how long it stays on screen.

#include "platform/ui/Image.h"

namespace lumoro {

struct AnimatedFrameImage {
    plat::ImagePtr image;
    double duration = 0;  // seconds
};

}  // namespace lumoro
