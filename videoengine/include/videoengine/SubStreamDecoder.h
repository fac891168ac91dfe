#pragma once
// decode_all_ex for one sub-stream receiver: its own decoder takes the
// pictures of its jitter buffer on the owning stream's decoding thread.
// From the 50th decoded picture on, each is put into the primary's slot at
// the receiver's frame index and the home layout may switch to the
// speaker-centre layout (`check_layout_style`). A picture the decoder
// refuses (while it waits for a key frame, after a broken unit or a decoding
// failure) has the owning stream ask the sender for a key frame, as its own
// decoder does: a sub-stream joined after its key frame, or whose key frame
// was lost, shows pictures once the next one comes. A receiver that has heard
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
    void decodeOne(SubStreamReceiver& receiver, ConferenceStream& owner, const std::vector<std::vector<uint8_t>>& payloads,
                   bool lossBefore);
    // The next picture must be a key frame: the owner asks the sender for one.
    void waitForKeyFrame(SubStreamReceiver& receiver, ConferenceStream& owner);
    std::unique_ptr<video::H264Codec> codec_;
    std::vector<uint8_t> output_;
    uint32_t decoded_ = 0;
    int nextType_ = 0;
};

}  // namespace lumoro::videoengine
