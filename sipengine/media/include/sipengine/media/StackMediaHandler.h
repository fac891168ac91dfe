#pragma once
// Carries the media of the SIP stack's calls on our media core: one audio
// line per call through CallAudio (plain UDP or ICE, as the stack decides
// per call), bridged on the endpoint's conference bridge, and a plain H.264
// stream (payload type 97) with its window per video line: the first video
// line of a call is its main picture, the second its slides.
//
// Every CallMediaHandler method runs on the stack thread; the queries at the
// bottom may be called from any thread.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "sipengine/media/CallAudio.h"
#include "sipengine/media/MediaEndpoint.h"
#include "sipengine/stack/CallMediaHandler.h"
#include "sipengine/video/CaptureWindows.h"
#include "sipengine/video/StreamWindow.h"
#include "sipengine/video/VideoStream.h"

namespace lumoro::media {

// One of the two H.264 parameter sets: what a line sends and announces.
struct VideoCodecParams {
    int width = 1280;
    int height = 720;
    int fps = 30;
    int64_t bitRate = 768000;
    std::string profileLevelId = "42e028";
};

struct StackMediaConfig {
    std::optional<NetAddress> stunServer;
    std::optional<TurnSettings> turn;
    bool srtp = false;
    // Connect each call's audio to the sound device (slot 0) both ways once
    // its media runs. Off when the caller wires the bridge itself.
    bool connectSoundDevice = false;
    // TURN gives a relayed candidate to ICE audio lines only (plain lines go
    // direct), and a line whose allocation fails keeps its other candidates.
    bool turnOnIceLinesOnly = false;
    // Video: the main (first line) and slides (second line) parameter sets.
    VideoCodecParams mainVideo;
    VideoCodecParams slidesVideo{1280, 720, 5, 256000, "42e01f"};
    bool videoWindows = true;        // a window for each receiving line
    bool autoTransmitVideo = true;   // else sending starts paused
    // Called on a stream's decoding thread: must not wait for the stack
    // thread (post to it). The call's id as the stack knows it.
    std::function<void(int callId)> requestPeerKeyFrame;
    std::function<void(int callId, int mediaIndex, const video::DecoderEvent& event)> onVideoEvent;
};

class StackMediaHandler : public stack::CallMediaHandler {
public:
    StackMediaHandler(MediaEndpoint& endpoint, StackMediaConfig config);
    ~StackMediaHandler() override;

    stack::MediaSections localMedia(const stack::MediaRequest& request) override;
    void mediaUpdate(int callId, const std::string& localSdp, const std::string& remoteSdp, bool first) override;
    void mediaStop(int callId) override;
    bool requestKeyFrame(int callId) override;
    int sendDtmf(int callId, const std::string& digits) override;
    int audioLossRate(int callId) override;
    double averageAudioLossRate(int callId) override;
    void describeMedia(int callId, std::vector<stack::MediaLineInfo>& lines) override;
    int videoStreamOperation(int callId, stack::VideoStreamOp op, const stack::VideoStreamParam& param) override;

    void setVideoParams(const VideoCodecParams& main, const VideoCodecParams& slides);
    // The call's video stream for call-level operations: the first video
    // line that has a direction, else the first video line; null when that
    // line holds no stream. The stream stays alive while it is held.
    std::shared_ptr<video::VideoStream> videoStream(int callId) const;
    // Every running stream of the call's video lines, in line order.
    std::vector<std::shared_ptr<video::VideoStream>> videoStreams(int callId) const;

    // Bridge slot of the call's audio, -1 while it has none.
    int audioSlot(int callId) const;
    std::optional<MediaTransportKind> audioTransport(int callId) const;
    // Transports of the call's video lines, in line order.
    std::vector<MediaTransportKind> videoTransports(int callId) const;
    std::shared_ptr<AudioStream> audioStream(int callId) const;

private:
    struct VideoLine {
        std::shared_ptr<RtpSession> rtp;
        MediaTransportKind transport = MediaTransportKind::Udp;
        std::string iceUfrag, icePwd;
        int mediaIndex = -1;           // m-line index once negotiated
        int subType = 0;
        bool disabled = false;         // removed: offered with port 0
        std::string direction = "sendrecv";
        bool hasDirection = false;     // negotiated with a direction other than inactive
        int captureDevice = -1;        // -1: the default camera
        std::shared_ptr<video::VideoStream> stream;
        std::string applied;           // what the stream was made from
        int windowId = -1;
        // With the engine's video ports: the line's stream window (its render port), and the camera's
        // capture window whose tee the stream is a destination of.
        std::shared_ptr<video::StreamWindow> streamWindow;
        std::shared_ptr<video::CaptureWindow> captureWindow;
        int teeToken = 0;
    };
    // What a line leaves behind, ended outside the lock in this order: the render ports (stopped,
    // disconnected, destroyed), the streams' places on their cameras' tees, the streams.
    struct RetiredVideo {
        std::vector<std::shared_ptr<video::StreamWindow>> windows;
        std::vector<std::pair<std::shared_ptr<video::CaptureWindow>, int>> captures;
        std::vector<std::shared_ptr<video::VideoStream>> streams;
        void finish();
        ~RetiredVideo() { finish(); }
    };
    struct CallMedia {
        std::unique_ptr<CallAudio> audio;
        std::vector<VideoLine> video;
        bool lastLocalWasOffer = false;
        int pendingCaptureDevice = -1;  // for the video line offered next
    };
    CallMedia* callFor(int callId, const stack::MediaRequest& request, std::string& error);
    std::string videoSection(VideoLine& line, const std::string& payloadType, const std::string& content,
                             const std::string& direction, size_t index) const;
    // Starts, changes or stops the streams of the call's video lines
    // (streams to stop are handed back, to be stopped outside the lock).
    void updateVideo(int callId, CallMedia& media, const std::string& localSdp, const std::string& remoteSdp,
                     RetiredVideo& retired);
    void startVideoLine(int callId, VideoLine& line, const std::string& key, const video::VideoStreamConfig& config,
                        const NetAddress& remote);
    // The line's camera: through its capture window's tee with the engine's ports, else its shared port.
    bool attachCamera(int callId, VideoLine& line, video::VideoStream& stream, int camera, std::string& error);
    static void retire(VideoLine& line, RetiredVideo& retired);
    const VideoLine* lineFor(const CallMedia& media, int mediaIndex) const;

    MediaEndpoint& endpoint_;
    StackMediaConfig config_;
    mutable std::mutex mutex_;
    std::map<int, CallMedia> calls_;
};

}  // namespace lumoro::media
