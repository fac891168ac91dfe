/*
 * Reads a media file's duration from its container with FFmpeg; a failed open or probe, or an
 * unknown or negative duration, gives no value.
 */
#include "foundation/images/VideoDuration.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace lumoro {

std::optional<double> videoDurationSeconds(const std::filesystem::path& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    std::optional<double> seconds;
    // The duration counts AV_TIME_BASE units, so 2500000 becomes 2.5 seconds.
    if (avformat_find_stream_info(format, nullptr) >= 0 && format->duration != AV_NOPTS_VALUE && format->duration >= 0)
        seconds = double(format->duration) / AV_TIME_BASE;
    avformat_close_input(&format);
    return seconds;
}

}  // namespace lumoro
