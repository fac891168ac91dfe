/*
 * Drains a sub-stream's jitter buffer and decodes each picture into output_, then copies the ones
 * to be shown into the primary stream's remote frame table. nextType_ carries the decoder's state
 * from one picture to the next: a key frame is required at the start and after a failure, a loss
 * is reported once, and a successful decode returns it to normal. The codec is opened on the first
 * picture.
 */
#include "videoengine/SubStreamDecoder.h"

#include <cstring>
#include <span>

#include "sipengine/video/H264Codec.h"
#include "sipengine/video/H264Depacketizer.h"
#include "videoengine/ConferenceStream.h"
#include "videoengine/LayoutControl.h"
#include "videoengine/RemotePictures.h"
#include "videoengine/SilenceWatch.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/SubStreamReceiver.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

constexpr size_t kSmallestTile = 19201;
constexpr size_t kLargestTile = 3133440;
// Larger than kLargestTile, so a picture of a size that may be shown fits without growing the
// buffer.
constexpr size_t kFirstOutput = 3139200;

}  // namespace

SubStreamDecoder::SubStreamDecoder() : nextType_(video::kFrameKeyRequired) {}
SubStreamDecoder::~SubStreamDecoder() = default;

// Returns true as soon as one picture was taken from the jitter buffer, even if decoding it
// failed; the silence check runs only when there was none.
bool SubStreamDecoder::decodePending(SubStreamReceiver& r, ConferenceStream& owner, int64_t nowMs)
{
    bool any = false;
    while (auto picture = r.jitter.pop(nowMs)) {
        any = true;
        decodeOne(r, owner, picture->payloads, picture->lossBefore || picture->overflow);
    }
    if (any) return true;
    const int64_t elapsed = nowMs - r.lastPacketMs;
    if (r.lastPacketMs > 0 && elapsed > int64_t(SilenceWatch::periodSeconds()) * 1000) {
        vtrace(4, "decode_frame, 30 seconds or longer, not receiving data, time_elapsed: %d", int(elapsed));
        vtrace(4, "decode_frame, 30 seconds or longer, not receiving data, time_elapsed: %d", int(elapsed));
        owner.decodedPictures().packetArrived(nowMs);
        // Restarts the measurement, so continued silence is logged once per period and not on
        // every call.
        r.lastPacketMs = nowMs;
    }
    return false;
}

void SubStreamDecoder::waitForKeyFrame(SubStreamReceiver& r, ConferenceStream& owner)
{
    nextType_ = video::kFrameKeyRequired;
    owner.subStreamWantsKeyFrame(r.frameIndex);
}

void SubStreamDecoder::decodeOne(SubStreamReceiver& r, ConferenceStream& owner,
                                 const std::vector<std::vector<uint8_t>>& payloads, bool lossBefore)
{
    if (!codec_) {
        codec_ = std::make_unique<video::H264Codec>();
        std::string error;
        if (!codec_->openDecoder(1280, 720, error)) {
            vtrace(3, "%s: %s [err:%s]", "vstdec", "codec open() error", error.c_str());
            // Dropping the codec makes the next picture try to open it again.
            codec_.reset();
            return;
        }
        output_.assign(kFirstOutput, 0);
    }
    // A pending key-frame requirement is the stronger state and must survive a loss.
    if (lossBefore && nextType_ != video::kFrameKeyRequired) nextType_ = video::kFrameLost;
    std::vector<std::span<const uint8_t>> parts;
    parts.reserve(payloads.size());
    for (const auto& p : payloads) parts.emplace_back(p);
    const auto unit = video::H264Depacketizer().assemble(parts);
    if (!unit.ok) {
        waitForKeyFrame(r, owner);
        return;
    }
    video::DecodeOutput out;
    out.buffer = output_.data();
    out.capacity = output_.size();
    out.type = nextType_;
    const int status = codec_->decodeReassembled(unit.annexB.data(), unit.annexB.size(), video::kFrameVideo, out);
    // This picture is given up and nextType_ stays as it was; the larger buffer serves the next
    // one.
    if (status == video::kCodecTooSmall) {
        const size_t grown = out.size * 16 / 10;
        vtrace(4, "decode_frame_ex, size too small, increase size to: %zu", grown);
        output_.resize(grown);
        return;
    }
    if (status != video::kCodecOk) {
        waitForKeyFrame(r, owner);
        return;
    }
    nextType_ = video::kFrameVideo;
    if (out.type != video::kFrameVideo || out.size == 0) return;
    if (++decoded_ < kFirstShown) return;
    // Must come before the copy below, which takes out.size as its length. Both limits themselves
    // are accepted.
    if (out.size < kSmallestTile || out.size > kLargestTile) {
        vtracePeer("pjmedia_vid_codec_decode, invalid size, skip frame, size: %zu", out.size);
        return;
    }
    const auto primary = StreamGroup::shared().primary();
    if (!primary || r.frameIndex < 0 || r.frameIndex >= kRemoteFrameSlots) return;
    std::memcpy(primary->remoteFrames().buffer(r.frameIndex), out.buffer, out.size);
    if (pjmedia_vid_stream_set_remote_vid_frame(primary.get(), r.frameIndex, uint32_t(out.size)) == 0) check_layout_style();
}

}  // namespace lumoro::videoengine
