#pragma once
// Carries the media of the SIP stack's calls on our media core: one audio
// line per call through CallAudio (plain UDP or ICE, as the stack decides
// per call), bridged on the endpoint's conference bridge. Video lines get
// their transport (UDP or ICE) and are negotiated, but carry no stream here.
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

namespace lumoro::media {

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

    // Bridge slot of the call's audio, -1 while it has none.
    int audioSlot(int callId) const;
    std::optional<MediaTransportKind> audioTransport(int callId) const;
    // Transports of the call's video lines, in line order.
    std::vector<MediaTransportKind> videoTransports(int callId) const;
    std::shared_ptr<AudioStream> audioStream(int callId) const;

private:
    struct VideoLine {
        std::unique_ptr<RtpSession> rtp;
        MediaTransportKind transport = MediaTransportKind::Udp;
        std::string iceUfrag, icePwd;
    };
    struct CallMedia {
        std::unique_ptr<CallAudio> audio;
        std::vector<VideoLine> video;
        bool lastLocalWasOffer = false;
    };
    CallMedia* callFor(int callId, const stack::MediaRequest& request, std::string& error);
    std::string videoSection(VideoLine& line, const std::string& payloadType, const std::string& content,
                             const std::string& direction) const;

    MediaEndpoint& endpoint_;
    StackMediaConfig config_;
    mutable std::mutex mutex_;
    std::map<int, CallMedia> calls_;
};

}  // namespace lumoro::media
