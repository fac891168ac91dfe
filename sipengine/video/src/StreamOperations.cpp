#include "sipengine/video/StreamOperations.h"

namespace lumoro::video {

int StreamOperations::getDisplayFps(VideoStream&, int* fps)
{
    if (fps) *fps = 0;
    return 0;
}

int StreamOperations::getSpeakerScreenIndex(VideoStream&, int* index)
{
    if (index) *index = 0;
    return 0;
}

int StreamOperations::putEncodedFrame(VideoStream& stream, const uint8_t* frame, int length)
{
    if (!frame || length <= 0) return 0;
    std::vector<uint8_t> unit = {0, 0, 1};
    unit.insert(unit.end(), frame, frame + length);
    stream.sendEncoded(unit.data(), unit.size());
    return 0;
}

int StreamOperations::regEncDataCb(VideoStream& stream, FrameHook hook)
{
    stream.setCodecHooks(std::move(hook), {}, true, false);
    return 0;
}

int StreamOperations::regDecDataCb(VideoStream& stream, FrameHook hook)
{
    stream.setCodecHooks({}, std::move(hook), false, true);
    return 0;
}

int StreamOperations::pauseSendVid(VideoStream& stream, int pause)
{
    stream.pauseSending(pause != 0);
    return 0;
}

}  // namespace lumoro::video
