/*
 * Decodes length-prefixed H.264 through libavcodec and returns tightly packed planar 4:2:0
 * pictures. Set-up turns one SPS and one PPS into a configuration record and opens a codec context
 * with it; decode then checks a packet's length fields, feeds the packet to that context and
 * copies the planes out. deocderSession_ is the shared state: while it is null, decode refuses
 * packets, and clearing frees it so that new parameter sets can be used.
 */
#include "sipengine/video/H264HwDecoderImpl.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
}

#include "platform/core/Log.h"

namespace lumoro::video {
namespace {

constexpr size_t kLengthBytes = 4;

// The decoder configuration record of a length-prefixed stream: one SPS, one PPS, 4-byte lengths.
std::vector<uint8_t> avcConfiguration(const uint8_t* sps, size_t spsSize, const uint8_t* pps, size_t ppsSize)
{
    // The record repeats the profile, constraint and level bytes of the SPS, so sps needs at least
    // 4 bytes, which initH264Decoder checks. 0xFC | 3 gives 0xFF, whose low two bits store the
    // length size minus one; 0xE1 holds an SPS count of 1 in its low five bits.
    std::vector<uint8_t> record = {1, sps[1], sps[2], sps[3], 0xFC | (kLengthBytes - 1), 0xE1};
    // Sizes are 16-bit big-endian: 300 is stored as 0x01, 0x2C. The caller's 0xFFFF limit keeps
    // the high bits from being cut off.
    record.push_back(uint8_t(spsSize >> 8));
    record.push_back(uint8_t(spsSize));
    record.insert(record.end(), sps, sps + spsSize);
    record.push_back(1);
    record.push_back(uint8_t(ppsSize >> 8));
    record.push_back(uint8_t(ppsSize));
    record.insert(record.end(), pps, pps + ppsSize);
    return record;
}

void logDecodeFailure(int status)
{
    if (status == H264HwDecoderImpl::kInvalidSession) LUM_LOG_WARN("IOS8VT: Invalid session, reset decoder session");
    else if (status == H264HwDecoderImpl::kBadData) LUM_LOG_WARN("IOS8VT: decode failed status=%d(Bad data)", status);
    else LUM_LOG_WARN("IOS8VT: decode failed status=%d", status);
}

}  // namespace

H264HwDecoderImpl::H264HwDecoderImpl() = default;

H264HwDecoderImpl::~H264HwDecoderImpl() { clearH264Deocder(); }

bool H264HwDecoderImpl::initH264Decoder(int64_t spsSize, const uint8_t* sps, int64_t ppsSize, const uint8_t* pps)
{
    // An open session is kept and the new parameter sets are ignored; clearH264Deocder must run
    // first for them to take effect.
    if (deocderSession_) return true;
    constexpr int kSetUpFailed = -12910;
    if (!sps || !pps || spsSize < 4 || ppsSize < 1 || spsSize > 0xFFFF || ppsSize > 0xFFFF) {
        LUM_LOG_WARN("IOS8VT: reset decoder session failed status=%d", kSetUpFailed);
        return true;
    }
    const auto record = avcConfiguration(sps, size_t(spsSize), pps, size_t(ppsSize));
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* session = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!session) {
        LUM_LOG_WARN("IOS8VT: reset decoder session failed status=%d", kSetUpFailed);
        return true;
    }
    // libavcodec wants zeroed padding behind the extradata, and avcodec_free_context releases this
    // block, so it has to come from the av_ allocator. The leading 1 of the record is what makes
    // the decoder expect length-prefixed units instead of start codes.
    session->extradata = static_cast<uint8_t*>(av_mallocz(record.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(session->extradata, record.data(), record.size());
    session->extradata_size = int(record.size());
    session->thread_count = 1;  // the picture comes back before decode returns
    session->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (const int status = avcodec_open2(session, codec, nullptr); status < 0) {
        LUM_LOG_WARN("IOS8VT: reset decoder session failed status=%d", status);
        avcodec_free_context(&session);
        return true;
    }
    // Published only after a successful open, so decode never sees a half-built context.
    deocderSession_ = session;
    decoderFormatDescription_.assign(sps, sps + spsSize);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    return true;
}

// Walks the length fields and accepts the buffer only if the last unit ends exactly at its end.
// With 9 bytes, a first length of 5 passes (4 + 5 = 9) while 6 fails; an empty buffer or a zero
// length fails too.
bool H264HwDecoderImpl::lengthsFit(const uint8_t* data, size_t size) const
{
    size_t at = 0;
    while (at < size) {
        if (size - at < kLengthBytes) return false;
        const size_t length = size_t(data[at]) << 24 | size_t(data[at + 1]) << 16 | size_t(data[at + 2]) << 8 |
                              size_t(data[at + 3]);
        at += kLengthBytes;
        // Comparing with the bytes left, not adding to the offset first, keeps a huge length from
        // wrapping around.
        if (length == 0 || length > size - at) return false;
        at += length;
    }
    return size > 0;
}

std::shared_ptr<DecodedPixelBuffer> H264HwDecoderImpl::decode(const VideoPacket& packet)
{
    if (!deocderSession_) {
        logDecodeFailure(kInvalidSession);
        return nullptr;
    }
    if (!packet.buffer || packet.size <= 0 || !lengthsFit(packet.buffer, size_t(packet.size))) {
        logDecodeFailure(kBadData);
        return nullptr;
    }
    // libavcodec reads past the end of its input: the bytes go into a padded packet.
    if (av_new_packet(packet_, int(packet.size)) < 0) {
        logDecodeFailure(kBadData);
        return nullptr;
    }
    std::memcpy(packet_->data, packet.buffer, size_t(packet.size));
    int status = avcodec_send_packet(deocderSession_, packet_);
    // The decoder holds its own reference or copy of the data it needs, so the packet can be
    // emptied at once and reused by the next call.
    av_packet_unref(packet_);
    // A packet that yields no picture gives a non-zero status here as well and ends in a null
    // result.
    if (status == 0) status = avcodec_receive_frame(deocderSession_, frame_);
    if (status != 0) {
        logDecodeFailure(status == AVERROR_INVALIDDATA ? kBadData : status);
        return nullptr;
    }
    if (frame_->format != AV_PIX_FMT_YUV420P && frame_->format != AV_PIX_FMT_YUVJ420P) {
        av_frame_unref(frame_);
        logDecodeFailure(kBadData);  // not planar 4:2:0
        return nullptr;
    }
    auto picture = std::make_shared<DecodedPixelBuffer>();
    picture->width = frame_->width;
    picture->height = frame_->height;
    // Chroma sizes round up for odd pictures: 5x3 has 3x2 chroma planes, 15 + 2 * 6 = 27 bytes in
    // total.
    const int w = frame_->width, h = frame_->height, cw = (w + 1) / 2, ch = (h + 1) / 2;
    picture->planes.resize(size_t(w) * h + 2 * size_t(cw) * ch);
    uint8_t* out = picture->planes.data();
    const int widths[] = {w, cw, cw}, heights[] = {h, ch, ch};
    // linesize may be wider than the visible row, so rows are copied one at a time to leave the
    // padding out.
    for (int p = 0; p < 3; ++p) {
        for (int row = 0; row < heights[p]; ++row, out += widths[p])
            std::memcpy(out, frame_->data[p] + size_t(row) * frame_->linesize[p], size_t(widths[p]));
    }
    av_frame_unref(frame_);
    return picture;
}

void H264HwDecoderImpl::clearH264Deocder()
{
    // The free functions reset the pointers to null and accept null, so a second call does no
    // harm.
    if (deocderSession_) avcodec_free_context(&deocderSession_);
    deocderSession_ = nullptr;
    decoderFormatDescription_.clear();
    av_frame_free(&frame_);
    av_packet_free(&packet_);
}

}  // namespace lumoro::video
