#pragma once
// One frame of audio handed between ports, codecs and streams.

#include <cstdint>
#include <vector>

namespace lumoro::media {

enum class FrameType { None, Audio };

struct AudioFrame {
    FrameType type = FrameType::None;
    std::vector<uint8_t> bytes;  // PCM (16-bit little-endian) or encoded payload
    uint64_t timestamp = 0;
    uint32_t bitInfo = 0;  // codec-private (the Opus adapter keeps its packet key here)

    bool empty() const { return type == FrameType::None || bytes.empty(); }
};

// 16-bit mono PCM as the bridge moves it around.
using PcmBuffer = std::vector<int16_t>;

}  // namespace lumoro::media
