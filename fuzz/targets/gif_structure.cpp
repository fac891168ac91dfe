// A GIF from a chat or a sticker: its frame list, delays, loop count and
// size are read from the block structure when the image is made, before any
// pixel is decoded.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ui/AnimatedImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto image = plat::AnimatedImage::fromData(std::string(reinterpret_cast<const char*>(data), size));
    const size_t frames = image->frameCount();
    // Every frame takes at least an image separator and ten bytes of header.
    if (frames > size / 10) std::abort();
    const auto delays = image->delays();
    if (delays.size() != frames) std::abort();
    for (double delay : delays) {
        if (delay < plat::AnimatedImage::kMinimumFrameDelay) std::abort();
    }
    image->loopCount();
    image->size();
    return 0;
}
