#pragma once
// Where a stream's decoded pictures go (the decoding thread of each stream):
// into the primary's remote-frame slot at the stream's frame index, from
// which the composition draws its tile; or, on the primary in the home
// layout, into the display copy the window shows. The first 39 pictures
// after joining are not shown (the decoder settles on them). The display
// rate is measured over the first 30 pictures. When there is nothing to
// decode, a stream silent for longer than the period is reported through
// the key-frame status callback (`callback1`) with its call id and the
// seconds elapsed, once per period.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "videoengine/DisplayCopy.h"
#include "videoengine/SilenceWatch.h"

namespace lumoro::videoengine {

class ConferenceStream;

class DecodedPictures {
public:
    static constexpr uint32_t kFirstShown = 40;
    static constexpr uint32_t kRateWindow = 30;

    explicit DecodedPictures(int64_t startMs) : silence_(startMs) {}
    void pictureDecoded(ConferenceStream& stream, const uint8_t* picture, size_t size, int width, int height,
                        int64_t nowMs);
    void nothingToDecode(ConferenceStream& stream, int64_t nowMs);
    void packetArrived(int64_t nowMs) { silence_.packetArrived(nowMs); }

    uint32_t decoded() const { return decoded_; }
    // pjmedia_vid_stream_get_display_fps: 0 until 30 pictures were decoded.
    uint32_t displayRate() const { return rate_; }
    DisplayCopy& display() { return display_; }

private:
    const uint8_t* cutOversized(const uint8_t* picture, size_t& size, int& width, int& height);
    void recordInSlot(ConferenceStream& stream, const uint8_t* picture, size_t size, bool secondary);

    std::atomic<uint32_t> decoded_{0};
    int64_t firstMs_ = 0;
    std::atomic<uint32_t> rate_{0};
    SilenceWatch silence_;
    DisplayCopy display_;
    std::vector<uint8_t> cut_;
};

}  // namespace lumoro::videoengine
