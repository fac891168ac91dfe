#pragma once
// The hardware H.264 decoder the telephony service declares for its
// application-side decoding: one decoding session that turns access units
// of length-prefixed NAL units (4-byte big-endian lengths, as the platform
// decoder takes them) into planar 4:2:0 pictures. On this system the session
// is libavcodec's H.264 decoder, opened from the SPS and PPS handed to
// `initH264Decoder` and run without frame delay, so each access unit gives
// its picture at once. Annex-B input (start codes) is refused as bad data.
//
// One thread at a time: the caller serialises set-up, decoding and clearing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace lumoro::video {

// One encoded packet; the packet neither owns nor frees its bytes.
struct VideoPacket {
    VideoPacket() = default;
    explicit VideoPacket(int64_t packetSize) : size(packetSize) {}
    const uint8_t* buffer = nullptr;
    int64_t size = 0;
};

// A decoded picture, I420 (Y, then U and V of a quarter each), owned by the caller.
struct DecodedPixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> planes;
};

class H264HwDecoderImpl {
public:
    // Statuses logged for a refused decode, as the platform decoder numbers them.
    static constexpr int kInvalidSession = -12903;
    static constexpr int kBadData = -12909;

    H264HwDecoderImpl();
    ~H264HwDecoderImpl();
    H264HwDecoderImpl(const H264HwDecoderImpl&) = delete;
    H264HwDecoderImpl& operator=(const H264HwDecoderImpl&) = delete;

    // Opens the session from raw parameter sets (no start codes) when none is open; a later call
    // with other sets keeps the open session. Always true; a failed set-up is logged and leaves no session.
    bool initH264Decoder(int64_t spsSize, const uint8_t* sps, int64_t ppsSize, const uint8_t* pps);
    // The picture of one access unit, or null (logged with its status).
    std::shared_ptr<DecodedPixelBuffer> decode(const VideoPacket& packet);
    // Closes the session; a new set-up may take other parameter sets.
    void clearH264Deocder();
    bool hasSession() const { return deocderSession_ != nullptr; }
    // The SPS the open session was made from (empty without one).
    const std::vector<uint8_t>& sessionSps() const { return decoderFormatDescription_; }

private:
    bool lengthsFit(const uint8_t* data, size_t size) const;

    AVCodecContext* deocderSession_ = nullptr;
    std::vector<uint8_t> decoderFormatDescription_;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
};

}  // namespace lumoro::video
