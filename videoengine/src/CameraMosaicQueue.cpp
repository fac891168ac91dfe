/*
 * Queues camera pictures in a ring of preallocated buffers, scaled on the way in to the target
 * stream's picture size. The entry function at the end chooses the stream and calls put; take
 * hands out the oldest picture and repeats the last one while the ring is empty. One lock guards
 * both ends.
 */
#include "videoengine/CameraMosaicQueue.h"

#include <cstring>

#include "videoengine/ConferenceStream.h"
#include "videoengine/FrameSizeTable.h"
#include "videoengine/I420Picture.h"
#include "videoengine/KeepRatioScaler.h"
#include "videoengine/Status.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

constexpr size_t kPictureBytes = 3139200;

}  // namespace

bool CameraMosaicQueue::put(const uint8_t* picture, size_t size, int fw, int fh)
{
    // The dimensions come from the byte count alone; a count that yields none is refused below.
    int w = 0, h = 0;
    get_video_width_height_from_yuvsize(uint32_t(size), &w, &h);
    const size_t bytes = I420Picture::bytes(fw, fh);
    if (!picture || w <= 0 || h <= 0 || I420Picture::bytes(w, h) > size || bytes > kPictureBytes) {
        vtracePeer("pjmedia_vid_stream_put_encoded_frame_4, picture of %zu bytes refused", size);
        return false;
    }
    std::lock_guard guard(lock_);
    if (ring_[0].empty()) {
        vtrace(4, "check_and_init_rtsp_screen_queue, enter");
        for (auto& b : ring_) b.assign(kPictureBytes, 0);
    }
    // In a full ring this is the oldest picture's place: with 4 places, head_ 1 and count_ 4 it is
    // 1, and head_ then moves on to 2.
    const int at = (head_ + count_) % kPictures;
    uint8_t* into = ring_[size_t(at)].data();
    if (w == fw && h == fh) {
        std::memcpy(into, picture, bytes);
    } else {
        if (scratch_.empty()) scratch_.assign(kKeepRatioScratchBytes, 0);
        const I420Picture src{const_cast<uint8_t*>(picture), w, h};
        if (I420ScaleKeepRatio(src.y(), src.u(), src.v(), w, h, scratch_.data(), into, fw, fh, fw, fh, 0, 0) != 0)
            return false;
    }
    if (count_ < kPictures) ++count_;
    else head_ = (head_ + 1) % kPictures;  // the oldest gives way
    length_ = bytes;
    return true;
}

bool CameraMosaicQueue::take(uint8_t* out, size_t bytes)
{
    std::lock_guard guard(lock_);
    if (count_ > 0) {
        const auto& next = ring_[size_t(head_)];
        last_.assign(next.begin(), next.begin() + std::ptrdiff_t(length_));
        head_ = (head_ + 1) % kPictures;
        --count_;
    }
    // Fails until a first picture has come, and when the caller's size differs from the kept
    // picture's; `out` is then untouched, though a queued picture has already left the ring.
    if (last_.empty() || last_.size() != bytes) return false;
    std::memcpy(out, last_.data(), bytes);
    return true;
}

int pjmedia_vid_stream_put_encoded_frame_4(ConferenceStream* stream, const uint8_t* picture, size_t size)
{
    // A primary stream must exist even when `stream` is given. Holding it here also keeps the
    // target alive when `stream` is null.
    const auto primary = StreamGroup::shared().primary();
    if (!primary) {
        vtrace(4, "pjmedia_vid_stream_put_encoded_frame_4, stream closed, skip");
        return kInvalidOperation;
    }
    ConferenceStream* target = stream ? stream : primary.get();
    if (target->quitting()) {
        vtrace(4, "vid_stream_worker_thread, stream stopped.");
        return kInvalidOperation;
    }
    const int fw = int(2 * target->fields().frameWidth), fh = int(2 * target->fields().frameHeight);
    return target->cameraMosaic().put(picture, size, fw, fh) ? kSuccess : kInvalidArgument;
}

}  // namespace lumoro::videoengine
