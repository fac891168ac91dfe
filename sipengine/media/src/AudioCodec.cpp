#include "sipengine/media/AudioCodec.h"

#include <algorithm>
#include <cctype>

namespace lumoro::media {

bool equalsIgnoreCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int AudioCodec::parse(const std::vector<uint8_t>& payload, uint32_t rtpTimestamp, size_t capacity,
                      std::vector<AudioFrame>& frames)
{
    frames.clear();
    if (capacity == 0) return kSuccess;
    AudioFrame frame;
    frame.type = FrameType::Audio;
    frame.bytes = payload;
    frame.timestamp = rtpTimestamp;
    frames.push_back(std::move(frame));
    return kSuccess;
}

}  // namespace lumoro::media
