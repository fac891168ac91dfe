#pragma once
// Pictures the preview window cannot read itself: a video's first frame,
// decoded with FFmpeg. None for a file that holds no decodable video.

#include <filesystem>

#include "platform/ui/Image.h"

namespace lumoro::PreviewFrames {

plat::ImagePtr firstVideoFrame(const std::filesystem::path& path);

}  // namespace lumoro::PreviewFrames
