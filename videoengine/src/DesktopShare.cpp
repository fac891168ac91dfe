/*
 * Converts shared desktop images to I420 at the size of the primary stream's frame and keeps the
 * latest one for copyInto(). Starting a share sets docShare on the primary stream, and setImage()
 * stores nothing while that flag is clear; stopping resets it. Both also empty the kept picture,
 * so ready() and copyInto() return false until a new image is stored. One lock covers the work
 * buffers and the length. The ConferenceStream argument is ignored: the functions act on the
 * primary stream of StreamGroup.
 */
#include "videoengine/DesktopShare.h"

#include <libyuv.h>

#include <cstring>

#include "videoengine/ConferenceStream.h"
#include "videoengine/ControlCommand.h"
#include "videoengine/LayoutControl.h"
#include "videoengine/LayoutState.h"
#include "videoengine/PictureScaler.h"
#include "videoengine/SessionControlRecord.h"
#include "videoengine/SpeakerControl.h"
#include "videoengine/Status.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

constexpr int64_t kSmallestImageBytes = 10000;  // width x height x 2
constexpr int kLargestSide = 8192;
constexpr int kMainVideoValue = 97;

}  // namespace

DesktopSharePicture& DesktopSharePicture::shared()
{
    static DesktopSharePicture* picture = new DesktopSharePicture();
    return *picture;
}

int DesktopSharePicture::setImage(int format, const uint8_t* pixels, int bytesPerRow, int width, int height)
{
    const auto primary = StreamGroup::shared().primary();
    if (!primary) {
        vtrace(3, "sdl_stream_set_ds_image, invalid stream:");
        return kInvalidOperation;
    }
    if (!primary->fields().docShare) return kSuccess;
    // Multiplied in 64 bits because the sides have not been checked yet. The limit is strict: 100
    // x 50 gives exactly 10000 and is refused, 100 x 51 gives 10200 and passes. The side checks
    // run before 4 * width is computed, which keeps that product at 32768 or less.
    const int64_t bytes = int64_t(width) * int64_t(height) * 2;
    if (!pixels || width <= 0 || height <= 0 || bytes <= kSmallestImageBytes || width > kLargestSide ||
        height > kLargestSide || bytesPerRow < 4 * width) {
        vtrace(3, "sdl_stream_set_ds_image, invalid image: %lld", (long long)bytes);
        return kInvalidOperation;
    }
    const int w = int(2 * primary->fields().frameWidth), h = int(2 * primary->fields().frameHeight);
    if (w < 4 || h < 4) return kInvalidOperation;
    // Rounded up so that the last column and row of an odd-sized image keep their chroma: 5 x 3
    // needs 15 luma bytes and two planes of 3 x 2, 27 bytes in all.
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    std::lock_guard guard(lock_);
    const size_t rawBytes = size_t(width) * size_t(height) + 2 * size_t(cw) * size_t(ch);
    // A fifth is added as spare room, so a slightly larger image later on does not allocate again.
    if (raw_.size() < rawBytes) raw_.assign(rawBytes + rawBytes / 5, 0);
    uint8_t* y = raw_.data();
    uint8_t* u = y + size_t(width) * size_t(height);
    uint8_t* v = u + size_t(cw) * size_t(ch);
    // libyuv names the channels from the high byte of a little-endian word, so ABGR lies in memory
    // as R, G, B, A and ARGB as B, G, R, A. Any format other than kAbgrPixels is read as ARGB.
    if (format == kAbgrPixels) libyuv::ABGRToI420(pixels, bytesPerRow, y, width, u, cw, v, cw, width, height);
    else libyuv::ARGBToI420(pixels, bytesPerRow, y, width, u, cw, v, cw, width, height);
    const size_t out = size_t(w) * size_t(h) * 3 / 2;
    if (picture_.size() < out) picture_.assign(out, 0);
    uint8_t* dy = picture_.data();
    uint8_t* du = dy + size_t(w) * size_t(h);
    uint8_t* dv = du + size_t(w / 2) * size_t(h / 2);
    scaleI420(y, width, u, cw, v, cw, width, height, dy, w, du, w / 2, dv, w / 2, w, h);
    // Kept apart from picture_.size() because the buffer does not shrink with the frame;
    // copyInto() compares against this exact length.
    length_ = out;
    return kSuccess;
}

bool DesktopSharePicture::ready()
{
    std::lock_guard guard(lock_);
    return length_ > 0;
}

bool DesktopSharePicture::copyInto(uint8_t* frame, size_t size)
{
    std::lock_guard guard(lock_);
    if (length_ == 0 || length_ != size) return false;
    std::memcpy(frame, picture_.data(), size);
    return true;
}

void DesktopSharePicture::clear()
{
    std::lock_guard guard(lock_);
    // The buffers stay allocated for the next share; a zero length alone marks the picture as
    // absent.
    length_ = 0;
}

int pjmedia_vid_stream_start_ds(ConferenceStream*)
{
    const auto primary = StreamGroup::shared().primary();
    if (!primary) return kSuccess;
    primary->fields().docShare = 1;
    primary->fields().encodeSizeMode = 0;
    vtrace(4, "pjmedia_vid_send_presenter_request isPresenter: %d", 1);
    primary->sendSessionControl(kSessionControlKind, kPresenterRequest, 1, kMainVideoValue, "");
    vtrace(3, "pjmedia_vid_stream_start_ds");
    DesktopSharePicture::shared().clear();
    pjmedia_vid_fix_speaker_screen(primary.get(), 0);
    pjmedia_vid_set_display_layout_mode(4);
    return kSuccess;
}

int pjmedia_vid_stream_stop_ds(ConferenceStream*)
{
    const auto primary = StreamGroup::shared().primary();
    if (!primary) return kSuccess;
    primary->fields().docShare = 0;
    primary->fields().encodeSizeMode = 0;
    vtrace(3, "pjmedia_vid_stream_stop_ds, start_desktop_share: %d", 0);
    // DisplayRenderer::render() shows nothing while this flag is set, so ending a share also ends
    // a display pause.
    LayoutState::shared().pauseDisplayVideo = 0;
    primary->sendSessionControl(kSessionControlKind, kPresenterRequest, 0, kMainVideoValue, "");
    DesktopSharePicture::shared().clear();
    return kSuccess;
}

int pjmedia_vid_stream_set_ds_image(ConferenceStream*, int format, const uint8_t* pixels, int bytesPerRow, int width,
                                    int height)
{
    return DesktopSharePicture::shared().setImage(format, pixels, bytesPerRow, width, height);
}

}  // namespace lumoro::videoengine
