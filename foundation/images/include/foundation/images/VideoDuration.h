#pragma once
// The length of a video file as its container states it.

#include <filesystem>
#include <optional>

namespace lumoro {

// Seconds, or none when the file is no media file the demuxer reads.
std::optional<double> videoDurationSeconds(const std::filesystem::path& path);

}  // namespace lumoro
