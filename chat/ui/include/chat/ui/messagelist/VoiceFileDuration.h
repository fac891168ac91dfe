#pragma once
// The length of a voice file in seconds, read from its content, not its
// name (voice messages are WAV recordings sent under ".m4a"): Ogg Opus by
// its granule positions, WAV by its header, anything else through the
// container reader. 0 for a missing, empty or unreadable file.

#include <filesystem>

namespace lumoro {

double voiceFileDuration(const std::filesystem::path& path);
// The WAV header's length; negative when the file is no PCM WAV file.
double wavFileDuration(const std::filesystem::path& path);

}  // namespace lumoro
