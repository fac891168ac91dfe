/*
 * Finds, splits and writes H.264 units delimited by start codes, and supplies a monotonic
 * millisecond clock. The split results are views into the caller's buffer, so that buffer must
 * outlive them.
 */
#include "sipengine/video/H264Nal.h"

#include <chrono>

#include "sipengine/video/VideoFrame.h"

namespace lumoro::video {

// Counts from an arbitrary origin; only differences between two readings mean anything.
int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace h264 {

size_t startCodeLength(const uint8_t* data, size_t size)
{
    if (size >= 3 && data[0] == 0 && data[1] == 0 && data[2] == 1) return 3;
    if (size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 1) return 4;
    return 0;
}

// Bytes before the first start code are ignored. For 00 00 00 01 67 AA 00 00 00 01 68 BB the
// second match is at offset 7; trimming the zero at offset 6 leaves 67 AA.
std::vector<std::span<const uint8_t>> splitAnnexB(std::span<const uint8_t> buffer)
{
    std::vector<std::span<const uint8_t>> units;
    const uint8_t* data = buffer.data();
    const size_t size = buffer.size();
    size_t unitStart = 0;
    bool inUnit = false;
    size_t i = 0;
    while (i + 3 <= size) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            if (inUnit) {
                // Zeros before a start code (a four-byte start code, trailing
                // zero bytes) belong to the stream, not to the unit.
                size_t end = i;
                while (end > unitStart && data[end - 1] == 0) --end;
                if (end > unitStart) units.emplace_back(data + unitStart, end - unitStart);
            }
            i += 3;
            unitStart = i;
            inUnit = true;
            continue;
        }
        ++i;
    }
    // The last unit runs to the end of the buffer, and its trailing zeros are kept.
    if (inUnit && size > unitStart) units.emplace_back(data + unitStart, size - unitStart);
    return units;
}

// unit must not point into out, because the first insert may move out's storage.
void appendUnit(std::vector<uint8_t>& out, std::span<const uint8_t> unit)
{
    static const uint8_t kStart[] = {0, 0, 0, 1};
    out.insert(out.end(), kStart, kStart + 4);
    out.insert(out.end(), unit.begin(), unit.end());
}

bool containsIdr(std::span<const uint8_t> annexB)
{
    for (const auto& unit : splitAnnexB(annexB)) {
        if (!unit.empty() && nalType(unit[0]) == kIdr) return true;
    }
    return false;
}

}  // namespace h264
}  // namespace lumoro::video
