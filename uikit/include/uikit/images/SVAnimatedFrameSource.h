#pragma once
// What the animated image player needs of a GIF decoder: a frame by index
// (none while that frame is not decoded yet, or beyond the frames) and one
// delay in seconds per frame.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/ui/Image.h"

namespace lumoro {

class SVAnimatedFrameSource {
public:
    virtual ~SVAnimatedFrameSource() = default;
    virtual plat::ImagePtr frameAtIndex(size_t index) = 0;
    virtual std::vector<double> delays() const = 0;

    // The GIF file at `path`, decoded frame by frame as frames are asked for;
    // a missing or unreadable file gives a source with no frames.
    static std::shared_ptr<SVAnimatedFrameSource> gifFile(const std::filesystem::path& path);
};

}  // namespace lumoro
