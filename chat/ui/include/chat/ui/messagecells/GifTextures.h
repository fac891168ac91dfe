#pragma once
// Where `OVGLGif` keeps its frames: a drawing surface that takes a frame's
// pixels as a texture and draws a texture as one quad. A GL view is one;
// tests record what they are asked.

#include <cstdint>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace lumoro {

class GifTextures {
public:
    virtual ~GifTextures() = default;
    // A texture of the frame's pixels at full pixel size; 0 when none can be made.
    virtual uint32_t upload(const plat::Image& frame) = 0;
    // The texture's pixels (0, 0) to `size` drawn from `at` to `at` + `size`.
    virtual void drawQuad(uint32_t texture, plat::Point at, plat::Size size) = 0;
    virtual void remove(uint32_t texture) = 0;
};

}  // namespace lumoro
