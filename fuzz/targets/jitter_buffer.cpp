// Frames as the network delivers them, late, early, repeated or far off,
// put into the jitter buffer while the bridge takes one out per turn.
//
// Input: a 32-bit RTP timestamp, then steps: 0 a frame at a new 32-bit
// timestamp, 1 and 2 a frame a signed byte of frames from the last one,
// 3 a count of turns, 4 a reset.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sipengine/media/JitterBuffer.h"
#include "FuzzReader.h"

using namespace lumoro::media;

namespace {

constexpr unsigned kSamplesPerFrame = 160;

AudioFrame frameAt(int64_t index) {
    AudioFrame frame;
    frame.type = FrameType::Audio;
    frame.timestamp = static_cast<uint64_t>(index) * kSamplesPerFrame;
    frame.bytes.assign(reinterpret_cast<const uint8_t*>(&index), reinterpret_cast<const uint8_t*>(&index) + sizeof index);
    return frame;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::FuzzReader input(data, size);
    JitterBuffer buffer;
    const unsigned most = JitterBufferLimits{}.maxBufferMs / JitterBufferLimits{}.frameMs + 1;
    // Frame indices come from 32-bit RTP timestamps.
    int64_t last = input.u32() / kSamplesPerFrame;
    while (!input.empty()) {
        switch (input.byte() % 5) {
            case 0:
                last = input.u32() / kSamplesPerFrame;
                buffer.put(last, frameAt(last));
                break;
            case 1:
            case 2:
                last = std::max<int64_t>(0, last + static_cast<int8_t>(input.byte()));
                buffer.put(last, frameAt(last));
                break;
            case 3: {
                for (int turns = 1 + input.byte() % 8; turns > 0; --turns) {
                    AudioFrame out;
                    if (buffer.get(out) == JitterResult::Frame) {
                        int64_t index = 0;
                        if (out.bytes.size() != sizeof index) std::abort();
                        std::memcpy(&index, out.bytes.data(), sizeof index);
                        if (out.timestamp != static_cast<uint64_t>(index) * kSamplesPerFrame) std::abort();
                    }
                }
                break;
            }
            default:
                buffer.reset();
                break;
        }
        if (buffer.stats().bufferedFrames > most) std::abort();
    }
    return 0;
}
