/*
 * Answers questions about what is being displayed: the last kept picture, the decoded size, the
 * sub-stream positions and the output window's capabilities. The kept picture lives in one
 * process-wide buffer with its own lock, filled by keepSupportPicture() and read by
 * pjmedia_vid_get_display_buf(). The stream and window queries look up the primary stream on each
 * call and have a separate result for when there is none.
 */
#include "videoengine/DisplayQueries.h"

#include <cstring>
#include <mutex>

#include "videoengine/ConferenceStream.h"
#include "videoengine/Status.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/Trace.h"
#include "videoengine/WindowDeviceStream.h"

namespace lumoro::videoengine {
namespace {

// Both the largest frame that is kept and the fixed size of the buffer, so a copy that passes the
// size check fits.
constexpr size_t kDisplayBufferBytes = 3139200;

struct SupportPicture {
    std::mutex lock;
    std::vector<uint8_t> buffer;
    int width = 0, height = 0;
};

// Allocated once and not deleted, so a thread still running while the process exits can go on
// using the lock and buffer.
SupportPicture& support()
{
    static SupportPicture* s = new SupportPicture();
    return *s;
}

}  // namespace

void keepSupportPicture(const uint8_t* frame, size_t size, int width, int height)
{
    if (!frame || size > kDisplayBufferBytes) return;
    SupportPicture& s = support();
    std::lock_guard guard(s.lock);
    if (s.buffer.empty()) s.buffer.assign(kDisplayBufferBytes, 0);
    std::memcpy(s.buffer.data(), frame, size);
    s.width = width, s.height = height;
}

// The copy length comes from the kept size at 3/2 bytes per pixel: 640 x 360 gives 345600 bytes.
// Before any picture is kept the size is 0 x 0, so out becomes empty and the call still succeeds.
int pjmedia_vid_get_display_buf(std::vector<uint8_t>& out, int* width, int* height)
{
    SupportPicture& s = support();
    std::lock_guard guard(s.lock);
    vtrace(4, "pjmedia_vid_get_display_buf, width: %d, height: %d", s.width, s.height);
    out.assign(s.buffer.begin(), s.buffer.begin() + std::ptrdiff_t(size_t(s.width) * size_t(s.height) * 3 / 2));
    if (width) *width = s.width;
    if (height) *height = s.height;
    return kSuccess;
}

// Gives the position of the first active sub-stream with this frame index, or -1 when none matches
// or there is no primary stream.
int vid_group_get_stream_ex(int frameIndex)
{
    const auto primary = StreamGroup::shared().primary();
    if (!primary) return -1;
    for (const ActiveSubStream& r : primary->activeSubStreams()) {
        if (r.frameIndex == frameIndex) return r.position;
    }
    return -1;
}

int pjmedia_vid_stream_copy_display_vid_frame(ConferenceStream* stream, std::vector<uint8_t>& out, size_t* size)
{
    if (stream) {
        out.clear();
        if (size) *size = 0;
    }
    return kInvalidArgument;
}

// Without a primary stream the outputs are left as they were, so the caller should set them
// beforehand.
void pjmedia_vid_get_primary_stream_width_and_height(int* width, int* height)
{
    const auto primary = StreamGroup::shared().primary();
    if (!primary) return;
    if (width) *width = primary->fields().decodeWidth;
    if (height) *height = primary->fields().decodeHeight;
}

// Returns 0 once the capabilities are read and 1 when the primary stream, its render device or the
// window is absent; out is not written in that case.
int pjmedia_vid_get_output_window_param(WindowCapabilities* out)
{
    vtrace(4, "pjmedia_vid_get_output_window");
    const auto primary = StreamGroup::shared().primary();
    if (!primary) {
        vtrace(4, "pjmedia_vid_get_output_window, not primary stream, skip");
        return 1;
    }
    const auto device = primary->renderDevice();
    if (!device || !device->window()) {
        vtrace(4, "pjmedia_vid_get_output_window, not dev_strm, skip");
        return 1;
    }
    if (out) *out = device->window()->capabilities();
    return 0;
}

int pjmedia_vid_dev_stream_snd_put_frame(VideoWindowStream*, const uint8_t*, size_t) { return kNotFound; }

}  // namespace lumoro::videoengine
