// A GIF from a chat or a sticker: its frame list, delays, loop count and
// size are read from the block structure when the image is made, before any
// pixel is decoded. A file is walked by its own buffered reader: the same
// bytes as a file must give the same structure.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
    static const auto file =
        std::filesystem::temp_directory_path() / ("gif_structure-" + std::to_string(::getpid()) + ".gif");
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        const bool written = std::fwrite(data, 1, size, out) == size;
        std::fclose(out);
        if (written) {
            auto fromFile = plat::AnimatedImage::fromFile(file);
            if (fromFile->delays() != delays || fromFile->loopCount() != image->loopCount()) std::abort();
            if (frames > 0 && (fromFile->size().width != image->size().width ||
                               fromFile->size().height != image->size().height))
                std::abort();
        }
    }
    return 0;
}
