/*
 * Sets up one sub-stream's jitter buffer and sequence tracking, and reset() returns them to the
 * start while frameIndex keeps its value.
 */
#include "videoengine/SubStreamReceiver.h"

namespace lumoro::videoengine {

SubStreamReceiver::SubStreamReceiver(int index)
    : frameIndex(index), jitter(video::VideoJitterConfig{100, 60, kJitterPackets})
{
}

SubStreamReceiver::~SubStreamReceiver() = default;

void SubStreamReceiver::reset()
{
    jitter.reset();
    lastDecodedTs = 0;
    haveRecSeq = false;
    lastRecSeq = 0;
    haveRequested = false;
    lastRequested = 0;
    waitKeyframe = 1;
}

}  // namespace lumoro::videoengine
