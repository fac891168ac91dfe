#pragma once
// What the conference video engine does with a call's video stream: the
// narrow interface the call-level video operations forward to (layouts and
// speaker tiles, desktop share, frames from outside, in-call data, session
// control requests, codec hooks, flags). The defaults are what a plain
// stream alone can do: pause its sending, send frames encoded elsewhere,
// carry the codec hooks and the in-call data frames; everything that needs
// the engine answers 0.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sipengine/video/CustomerDataFrame.h"
#include "sipengine/video/VideoStream.h"

namespace lumoro::video {

class StreamOperations {
public:
    using FrameHook = H264Codec::FrameHook;
    using DataCallback = std::function<void(const CustomerDataFrame&)>;
    using KeyFrameStatusCallback = std::function<void(int callId, int status)>;

    virtual ~StreamOperations() = default;
    virtual int getDisplayFps(VideoStream&, int* fps);
    virtual int isPrimary(VideoStream&) { return 0; }
    virtual int setFollowActiveTalker(VideoStream&, int) { return 0; }
    virtual int setActiveTalker(VideoStream&, int) { return 0; }
    virtual int fixSpeakerScreen(VideoStream&, int) { return 0; }
    virtual void setDisplayLayoutMode(int) {}
    virtual int getSpeakerScreenIndex(VideoStream&, int* index);
    virtual int startDs(VideoStream&) { return 0; }
    virtual int stopDs(VideoStream&) { return 0; }
    virtual int setDsImage(VideoStream&, int format, const uint8_t* pixels, int bytesPerRow, int width, int height)
    {
        return 0;
    }
    virtual int startRemoteFrame(VideoStream&) { return 0; }
    virtual int stopRemoteFrame(VideoStream&) { return 0; }
    // A frame encoded elsewhere: sent with a start code in front.
    virtual int putEncodedFrame(VideoStream& stream, const uint8_t* frame, int length);
    // A composed 1920 x 1080 I420 camera picture: encoded and sent as the
    // call's picture, unless the stream sends a camera of its own.
    virtual int putCameraPicture(VideoStream& stream, const uint8_t* picture, int length);
    virtual int regEncDataCb(VideoStream& stream, FrameHook hook);
    virtual int regDecDataCb(VideoStream& stream, FrameHook hook);
    virtual int setFecPackageInterval(VideoStream&, int) { return 0; }
    // Null stream: the process-wide camera count.
    virtual int setRtspCount(VideoStream*, int) { return 0; }
    // The plain stream carries the in-call data frames itself (DataChannelRecord.h).
    virtual int setCustomerDataCallback(VideoStream& stream, DataCallback callback);
    // The session-control requests travel as data frames of type 0.
    virtual int sendReqStreamInfo(VideoStream& stream);
    virtual int sendReqShowStream(VideoStream& stream, int index, int primary);
    virtual int sendUserCustomDataFrame(VideoStream& stream, const CustomerDataFrame& frame);
    virtual int setIsDownstream(VideoStream&, int) { return 0; }
    virtual int setEncodeSize(VideoStream&, int) { return 0; }
    virtual int sendExistingParticipantInfo(VideoStream&) { return 0; }
    virtual void sendSwitchUpstreamRequest(VideoStream& stream, const std::string& participant);
    // Null stream: the process-wide label.
    virtual int setVideoLabel(VideoStream*, const std::string&) { return 0; }
    virtual void sendCallActionCommand(VideoStream& stream, int action, int parameter, const std::string& target);
    virtual void setIsConf(VideoStream&, int) {}
    virtual int pauseSendVid(VideoStream& stream, int pause);
    // Null stream: the callback alone.
    virtual int setKeyframeStatusCallback(VideoStream*, KeyFrameStatusCallback, int callId) { return 0; }
    virtual void sendPresenterRequest(VideoStream&, int, int) {}
    virtual int setAudioOnlyStream(VideoStream&, int) { return 0; }
};

}  // namespace lumoro::video
