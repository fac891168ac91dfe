#pragma once
// decode_all_ex for one sub-stream receiver: its own decoder takes the
// pictures of its jitter buffer on the owning stream's decoding thread.
// From the 50th decoded picture on, each is put into the primary's slot at
// the receiver's frame index and the home layout may switch to the
// speaker-centre layout (`check_layout_style`). A receiver that has heard
// nothing for longer than the silence period restarts its stream's own
// measurement (no report is made for a sub-stream).

#include <cstdint>
#include <memory>
#include <vector>

namespace lumoro::video {
class H264Codec;
}

namespace lumoro::videoengine {

class ConferenceStream;
struct SubStreamReceiver;

class SubStreamDecoder {
public:
    static constexpr uint32_t kFirstShown = 50;

    SubStreamDecoder();
    ~SubStreamDecoder();
    // Decodes every picture waiting in the receiver's jitter buffer; false when there was none.
    bool decodePending(SubStreamReceiver& receiver, ConferenceStream& owner, int64_t nowMs);
    uint32_t decoded() const { return decoded_; }

private:
    void decodeOne(SubStreamReceiver& receiver, const std::vector<std::vector<uint8_t>>& payloads, bool lossBefore);
    std::unique_ptr<video::H264Codec> codec_;
    std::vector<uint8_t> output_;
    uint32_t decoded_ = 0;
    int nextType_ = 0;
};

}  // namespace lumoro::videoengine
