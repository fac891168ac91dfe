#include "videoengine/RemotePictures.h"

#include "videoengine/ConferenceStream.h"
#include "videoengine/FrameSizeTable.h"
#include "videoengine/Status.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

constexpr uint32_t kLargestPicture = 3133440;

bool acceptedSize(int width, int height) { return width >= 160 && width <= 1920 && height >= 120 && height <= 1088; }

}  // namespace

int pjmedia_vid_stream_set_remote_vid_frame(ConferenceStream* stream, int index, uint32_t size)
{
    if (!stream || index < 0 || index >= kRemoteFrameSlots) return kInvalidArgument;
    if (size == 0) {
        vtracePeer("pjmedia_vid_stream_set_remote_vid_frame enter, invalid frame size 0");
        return kInvalidArgument;
    }
    if (size > kLargestPicture) {
        vtracePeer("pjmedia_vid_stream_set_remote_vid_frame enter, invalid frame size %u", size);
        return kInvalidArgument;
    }
    int width = 0, height = 0;
    get_video_width_height_from_yuvsize(size, &width, &height);
    if (!acceptedSize(width, height)) {
        vtracePeer("pjmedia_vid_stream_set_remote_vid_frame invalid size, index: %d, width: %d, height: %d, frame size: %u",
                   index, width, height, size);
        return kInvalidArgument;
    }
    stream->remoteFrames().setPicture(index, uint32_t(width), uint32_t(height));
    stream->remoteFrames().raiseDisplay(index);
    return kSuccess;
}

int pjmedia_vid_set_decoded_buffer(const uint8_t*, uint32_t size, int index)
{
    vtrace(4, "pjmedia_vid_set_decoded_buffer, size: %u, index: %d", size, index);
    const auto primary = StreamGroup::shared().primary();
    if (!primary) return kSuccess;
    return pjmedia_vid_stream_set_remote_vid_frame(primary.get(), index, size);
}

int pjmedia_vid_stream_get_remote_frame_index_2(ConferenceStream* stream, int* index)
{
    if (!stream) return kInvalidArgument;
    const int taken = stream->takeBlackRemoteFrame();
    if (taken < 0) return kNotFound;
    if (index) *index = taken;
    return kSuccess;
}

int pjmedia_vid_stream_get_display_fps(ConferenceStream* stream, unsigned* rate)
{
    if (!stream) return kInvalidArgument;
    if (rate) *rate = stream->decodedPictures().displayRate();
    return kSuccess;
}

int pjmedia_vid_stream_copy_display_vid_frame_2(ConferenceStream* stream, std::vector<uint8_t>& out, size_t* size)
{
    if (!stream) return kInvalidArgument;
    int width = 0, height = 0;
    const size_t length = stream->decodedPictures().display().take(out, width, height);
    if (size) *size = length;
    return kSuccess;
}

}  // namespace lumoro::videoengine
