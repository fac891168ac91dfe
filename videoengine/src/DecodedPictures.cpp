/*
 * Sorts decoded pictures by where they will be shown. On the home layout the primary's go to
 * display_, from which the stream renders; all others are copied into a slot of the primary's
 * frame store, where the composition finds them. The same class measures the incoming rate and,
 * when nothing arrives, reports the silence through the application's callback.
 */
#include "videoengine/DecodedPictures.h"

#include <cstring>

#include "videoengine/ConferenceStream.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/LayoutState.h"
#include "videoengine/RemotePictures.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

constexpr size_t kSmallestTile = 19201;
constexpr size_t kLargestTile = 3133440;
constexpr int kOversizedWidth = 2592, kOversizedHeight = 1520;
constexpr int kCutWidth = 1920, kCutHeight = 1080;

}  // namespace

// Cuts only pictures of exactly 2592x1520 and returns others unchanged. The cut keeps the top left
// 1920x1080, dropping 672 columns on the right and 440 rows below. This brings 5909760 bytes down
// to 3110400, under kLargestTile. The result lives in cut_ until the next cut.
const uint8_t* DecodedPictures::cutOversized(const uint8_t* picture, size_t& size, int& width, int& height)
{
    if (width != kOversizedWidth || height != kOversizedHeight) return picture;
    vtrace(4, "decode_frame, get keyframe3.6, convert frame");
    cut_.resize(size_t(kCutWidth) * kCutHeight * 3 / 2);
    uint8_t* out = cut_.data();
    // Source and target rows differ in length, so each row is copied by itself.
    for (int row = 0; row < kCutHeight; ++row) std::memcpy(out + size_t(row) * kCutWidth, picture + size_t(row) * width, kCutWidth);
    const uint8_t* u = picture + size_t(width) * height;
    const uint8_t* v = u + size_t(width / 2) * (height / 2);
    uint8_t* ou = out + size_t(kCutWidth) * kCutHeight;
    uint8_t* ov = ou + size_t(kCutWidth / 2) * (kCutHeight / 2);
    for (int row = 0; row < kCutHeight / 2; ++row) {
        std::memcpy(ou + size_t(row) * (kCutWidth / 2), u + size_t(row) * (width / 2), kCutWidth / 2);
        std::memcpy(ov + size_t(row) * (kCutWidth / 2), v + size_t(row) * (width / 2), kCutWidth / 2);
    }
    width = kCutWidth, height = kCutHeight;
    size = cut_.size();
    return out;
}

// The slot number is the stream's, but the buffer belongs to the primary. Without a primary or a
// valid index the picture is dropped.
void DecodedPictures::recordInSlot(ConferenceStream& stream, const uint8_t* picture, size_t size, bool secondary)
{
    const int index = stream.frameIndex();
    if (size < kSmallestTile || size > kLargestTile) {
        vtracePeer("pjmedia_vid_codec_decode, invalid size, skip frame, size: %zu", size);
        return;
    }
    const auto primary = StreamGroup::shared().primary();
    if (!primary || index < 0 || index >= kRemoteFrameSlots) return;
    vtrace(5, "pjmedia_vid_codec_decode, calling pjmedia_vid_stream_set_remote_vid_frame%d, size: %zu", secondary ? 1 : 2,
           size);
    // The slot is read by the composition without a lock: at worst a tile shows half a new picture once.
    std::memcpy(primary->remoteFrames().buffer(index), picture, size);
    pjmedia_vid_stream_set_remote_vid_frame(primary.get(), index, uint32_t(size));
}

void DecodedPictures::pictureDecoded(ConferenceStream& stream, const uint8_t* picture, size_t size, int width,
                                     int height, int64_t nowMs)
{
    if (stream.fields().isDownstream >= 2) return;
    const uint32_t n = ++decoded_;
    stream.fields().waitKeyframe = 0;
    // The rate is measured when the count reaches kRateWindow: 30000 over the elapsed
    // milliseconds, so 2000 ms gives 15. The time comparison prevents a division by zero.
    if (n == 1) firstMs_ = nowMs;
    if (n == kRateWindow && nowMs > firstMs_) rate_ = uint32_t(30000 / (nowMs - firstMs_));
    // Earlier pictures count towards the rate but are not shown.
    if (n < kFirstShown) return;
    // Must precede the routing, as both targets need the reduced size and dimensions.
    picture = cutOversized(picture, size, width, height);
    const bool home = LayoutState::shared().layoutStyle == kHomeStyle;
    if (!stream.isPrimary()) {
        if (home) vtrace(5, "decode_frame, set secondary frame for meeting");
        recordInSlot(stream, picture, size, true);
        return;
    }
    if (!home) {
        recordInSlot(stream, picture, size, false);
        return;
    }
    // The pixels stay in display_; slot 1 only receives the frame's size, and only if the store
    // accepted the picture.
    if (display_.store(picture, size, width, height))
        stream.remoteFrames().setPicture(1, 2 * stream.fields().frameWidth, 2 * stream.fields().frameHeight);
}

// Called when a decoding turn had no picture. silence_ decides when a report is due, and the
// callback may be unset.
void DecodedPictures::nothingToDecode(ConferenceStream& stream, int64_t nowMs)
{
    if (stream.fields().isDownstream >= 2) return;
    // A slides line carries pictures only while someone shares a desktop: its
    // quiet is no lost far side, and reporting it would end the whole call.
    if (stream.isSlidesStream()) return;
    const auto report = EngineSettings::shared().keyFrameStatusCallback();
    silence_.check(nowMs, stream.callId(), [&report](int callId, int seconds) {
        if (report) report(callId, seconds);
    });
}

}  // namespace lumoro::videoengine
