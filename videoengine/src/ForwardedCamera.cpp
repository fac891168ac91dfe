/*
 * Accepts a camera's encoded H.264 units and uses them as the conference stream's video. Units
 * collect in assembly_ until a long enough one, or flush(), completes the access unit. Depending
 * on the layout it is then sent on as it is, decoded to a picture for composing, or both. One lock
 * covers assembly, decoder and picture; complete() and decode() rely on putUnit() or flush()
 * holding it. Forwarding has to be started before units are accepted, and starting discards what
 * an earlier run left behind.
 */
#include "videoengine/ForwardedCamera.h"

#include <cstring>

#include "sipengine/video/H264Codec.h"
#include "videoengine/ConferenceStream.h"
#include "videoengine/I420Picture.h"
#include "videoengine/LayoutState.h"
#include "videoengine/PictureScaler.h"
#include "videoengine/Status.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

constexpr size_t kCompletingUnit = 30;
constexpr size_t kPictureBytes = 3139200;
constexpr uint8_t kStartCode[] = {0, 0, 1};

}  // namespace

ForwardedCamera::ForwardedCamera() = default;
ForwardedCamera::~ForwardedCamera() = default;

void ForwardedCamera::reset()
{
    std::lock_guard guard(lock_);
    assembly_.clear();
    // The decoder and its buffers are kept; zero here just makes copyDecoded() refuse the old
    // picture.
    decodedBytes_ = 0;
}

bool ForwardedCamera::putUnit(ConferenceStream& stream, const uint8_t* unit, size_t length)
{
    std::lock_guard guard(lock_);
    // On overflow both the collected units and the new one are dropped, and collecting starts
    // afresh with the next unit.
    if (assembly_.size() + length + sizeof kStartCode > kLongestAccessUnit) {
        vtracePeer("pjmedia_vid_stream_put_encoded_frame_2, access unit longer than %zu bytes, dropped",
                   kLongestAccessUnit);
        assembly_.clear();
        return false;
    }
    assembly_.insert(assembly_.end(), kStartCode, kStartCode + sizeof kStartCode);
    assembly_.insert(assembly_.end(), unit, unit + length);
    // Units under 30 bytes wait for a longer one. Units of 20, 4 and 1200 bytes make one access
    // unit of 1233 bytes, counting three start codes of 3 bytes, and the third call returns true.
    if (length < kCompletingUnit) return false;
    complete(stream);
    return true;
}

bool ForwardedCamera::flush(ConferenceStream& stream)
{
    std::lock_guard guard(lock_);
    if (assembly_.empty()) return false;
    complete(stream);
    return true;
}

void ForwardedCamera::complete(ConferenceStream& stream)
{
    // The home layout sends without decoding, the top strip layout does both, and the others just
    // decode. The assembly is cleared after both uses because they read the same bytes.
    const int style = LayoutState::shared().layoutStyle;
    // Home and strip layouts send the camera's own stream; the other layouts compose its picture.
    if (style == kHomeStyle || style == kTopStripStyle) stream.sendEncoded(assembly_.data(), assembly_.size());
    if (style != kHomeStyle) decode(stream);
    assembly_.clear();
}

void ForwardedCamera::decode(ConferenceStream& stream)
{
    const int fw = int(2 * stream.fields().frameWidth), fh = int(2 * stream.fields().frameHeight);
    std::string error;
    // Opened on the first access unit that needs decoding. If opening fails the decoder is
    // dropped, so the next access unit tries again.
    if (!decoder_) {
        decoder_ = std::make_unique<video::H264Codec>();
        if (!decoder_->openDecoder(fw, fh, error)) {
            vtrace(3, "%s: %s [err:%s]", "vstdec", "codec open() error", error.c_str());
            decoder_.reset();
            return;
        }
    }
    if (decoded_.empty()) decoded_.assign(kPictureBytes, 0);
    video::DecodeOutput out;
    out.buffer = decoded_.data();
    out.capacity = decoded_.size();
    const int status = decoder_->decodeWhole(assembly_.data(), assembly_.size(), out);
    // A zero status with size 0 means that no picture came out, which is not traced as an error;
    // decodedBytes_ keeps its earlier value.
    if (status != 0 || out.size == 0) {
        if (status != 0) vtracePeer("%s: %s [err:%d]", "vstdec", "codec decode() error", status);
        return;
    }
    const size_t bytes = I420Picture::bytes(fw, fh);
    if (out.width == fw && out.height == fh) {
        decodedBytes_ = bytes;
        return;
    }
    // Another size than the conference picture's: scaled to it.
    if (scaled_.size() < bytes) scaled_.assign(bytes, 0);
    const I420Picture src{decoded_.data(), out.width, out.height};
    const I420Picture dst{scaled_.data(), fw, fh};
    if (!src.usable() || bytes > kPictureBytes) return;
    scaleI420(src.y(), src.width, src.u(), src.width / 2, src.v(), src.width / 2, src.width, src.height, dst.y(),
              fw, dst.u(), fw / 2, dst.v(), fw / 2, fw, fh);
    // Copied back so that decoded_ holds the conference-size picture whichever path was taken; the
    // separate buffer is needed because the scaler reads decoded_ while writing.
    std::memcpy(decoded_.data(), scaled_.data(), bytes);
    decodedBytes_ = bytes;
}

bool ForwardedCamera::copyDecoded(uint8_t* out, size_t bytes)
{
    std::lock_guard guard(lock_);
    // The size must match exactly, so after the conference frame changes size the old picture is
    // refused until one is decoded at the new size.
    if (decodedBytes_ == 0 || decodedBytes_ != bytes) return false;
    std::memcpy(out, decoded_.data(), bytes);
    vtrace(5, "put_frame, copy rtsp_dec_frame size: %zu", bytes);
    return true;
}

int pjmedia_vid_stream_start_remote_frame(ConferenceStream* stream)
{
    if (!stream) return kInvalidArgument;
    if (stream->fields().forwarding) {
        vtrace(3, "pjmedia_vid_stream_start_remote_frame, already started");
        return kInvalidArgument;
    }
    vtrace(3, "pjmedia_vid_stream_start_remote_frame");
    // Reset comes before the flag is set, because units are accepted as soon as forwarding is 1
    // and must not join leftovers of an earlier run.
    stream->forwardedCamera().reset();
    stream->fields().forwarding = 1;
    LayoutState::shared().layoutStyle = kHomeStyle;
    return kSuccess;
}

int pjmedia_vid_stream_stop_remote_frame(ConferenceStream* stream)
{
    if (!stream) return kInvalidArgument;
    vtrace(3, "pjmedia_vid_stream_stop_remote_frame");
    stream->fields().forwarding = 0;
    LayoutState::shared().layoutStyle = kHomeStyle;
    return kSuccess;
}

// Success means the unit was accepted for assembly; it may still be waiting for a longer unit, or
// have been dropped as too long.
int pjmedia_vid_stream_put_encoded_frame_2(ConferenceStream* stream, const uint8_t* unit, size_t length)
{
    if (!stream || !unit || length == 0) return kInvalidArgument;
    if (!stream->fields().forwarding || !StreamGroup::shared().primary()) return kInvalidOperation;
    stream->forwardedCamera().putUnit(*stream, unit, length);
    return kSuccess;
}

}  // namespace lumoro::videoengine

namespace lumoro::videoengine {

// Completes the access unit when no long unit follows the short ones. With nothing collected, or
// with forwarding off, it returns kInvalidOperation.
int pjmedia_vid_stream_put_encoded_frame_3(ConferenceStream* stream)
{
    if (!stream) return kInvalidArgument;
    if (!stream->fields().forwarding || !stream->forwardedCamera().flush(*stream)) return kInvalidOperation;
    return kSuccess;
}

// Bypasses assembly and decoding, and does not require forwarding to have been started: the
// payload goes straight to the stream's relay.
int pjmedia_vid_stream_put_encoded_frame(ConferenceStream* stream, const uint8_t* payload, size_t length,
                                         const RtpHeaderView& source)
{
    if (!stream) return kInvalidArgument;
    return stream->relayPayload(payload, length, source);
}

}  // namespace lumoro::videoengine
