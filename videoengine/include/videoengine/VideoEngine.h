#pragma once
// The conference video engine as the rest of the system meets it:
// - installed (`install`), its streams replace the plain stream of every
//   video line made from then on (the video path's stream factory), its
//   video ports are the ones the SIP stack makes each call's windows of,
//   and it is the SIP engine's video-engine link and call-level stream
//   operations;
// - it is the sink of the application's hardware-encoding bridge: the
//   bridge's frames go to the group primary's encoded-frame ring.
// One per process (`shared`); install and uninstall on the thread that sets
// the SIP engine up, while no call has video.

#include "sipengine/engine/VideoEngineLink.h"
#include "sipengine/video/HardwareEncodingBridge.h"
#include "sipengine/video/StreamOperations.h"

namespace lumoro::videoengine {

class ConferenceStream;
class VideoWindowFactory;

class VideoEngine : public VideoEngineLink, public video::StreamOperations, public video::EncodedFrameSink {
public:
    static VideoEngine& shared();

    void install();
    void uninstall();
    // Connects a bridge: its frames come here and the engine calls its hooks.
    void useBridge(video::HardwareEncodingBridge& bridge);
    // From now on the render port the SIP stack makes for every receiving line opens this factory's
    // window (all share the one window, which closes with the last port); null: they render into none.
    void showWindow(VideoWindowFactory* factory);

    // VideoEngineLink
    void setPauseSending(bool pause) override;
    void setLayoutMode(int mode) override;
    void setHost(bool host) override;
    void setMcuCall(bool mcu) override;
    void setRtspCameraCount(int count) override;
    void setLocalUser(const std::string& user) override;
    int primaryCallId() override;
    void switchToActiveTalker() override;
    void refreshConferenceVideo() override;
    DisplayBuffer displayBuffer() override;
    void setColorBoxes(const DrawBoxParam* boxes, int count) override;
    void setDesktopShareStarted(bool started) override;
    void setDesktopShareImage(const void* picture) override;
    void setCameraRotation(int degrees) override;
    void setPeerIsLumoro(bool lumoro) override;
    int setCodecDefaults(const std::string& codecId, const H264Params& params, int selector) override;
    bool codecDefaults(const std::string& codecId, int selector, H264Params& params) override;

    // EncodedFrameSink
    void putEncodedFrame(const uint8_t* bytes, size_t length) override;

    // StreamOperations (a plain stream made before the engine was installed gets the plain answers)
    int isPrimary(video::VideoStream& stream) override;
    int setCustomerDataCallback(video::VideoStream& stream, DataCallback callback) override;
    int sendReqStreamInfo(video::VideoStream& stream) override;
    int sendReqShowStream(video::VideoStream& stream, int index, int primary) override;
    int sendUserCustomDataFrame(video::VideoStream& stream, const video::CustomerDataFrame& frame) override;
    int setIsDownstream(video::VideoStream& stream, int on) override;
    int setEncodeSize(video::VideoStream& stream, int size) override;
    int sendExistingParticipantInfo(video::VideoStream& stream) override;
    void sendSwitchUpstreamRequest(video::VideoStream& stream, const std::string& participant) override;
    int setVideoLabel(video::VideoStream* stream, const std::string& label) override;
    void sendCallActionCommand(video::VideoStream& stream, int action, int parameter, const std::string& target) override;
    void setIsConf(video::VideoStream& stream, int on) override;
    int pauseSendVid(video::VideoStream& stream, int pause) override;
    int setKeyframeStatusCallback(video::VideoStream* stream, KeyFrameStatusCallback callback, int callId) override;
    void sendPresenterRequest(video::VideoStream& stream, int isPresenter, int value2) override;
    int setAudioOnlyStream(video::VideoStream& stream, int on) override;
    int setRtspCount(video::VideoStream* stream, int count) override;
    // A network camera's forwarding into a call: its encoded units and the composed camera pictures.
    int startRemoteFrame(video::VideoStream& stream) override;
    int stopRemoteFrame(video::VideoStream& stream) override;
    int putEncodedFrame(video::VideoStream& stream, const uint8_t* frame, int length) override;
    int putCameraPicture(video::VideoStream& stream, const uint8_t* picture, int length) override;
    int regEncDataCb(video::VideoStream& stream, FrameHook hook) override;
    int regDecDataCb(video::VideoStream& stream, FrameHook hook) override;
    int setActiveTalker(video::VideoStream& stream, int talker) override;
    int setFollowActiveTalker(video::VideoStream& stream, int on) override;
    int fixSpeakerScreen(video::VideoStream& stream, int index) override;
    int getSpeakerScreenIndex(video::VideoStream& stream, int* index) override;
    void setDisplayLayoutMode(int mode) override;
    int startDs(video::VideoStream& stream) override;
    int stopDs(video::VideoStream& stream) override;
    int setDsImage(video::VideoStream& stream, int format, const uint8_t* pixels, int bytesPerRow, int width,
                   int height) override;

    static ConferenceStream* conference(video::VideoStream* stream);

private:
    VideoEngine() = default;
};

}  // namespace lumoro::videoengine
