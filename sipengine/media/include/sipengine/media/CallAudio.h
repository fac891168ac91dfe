#pragma once
// The audio line of one call: its RTP session (plain UDP, or ICE with host,
// server-reflexive and relayed candidates), the local SDP section for offers
// and answers, and the stream on the bridge once both sides are known.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sipengine/media/AudioSdp.h"
#include "sipengine/media/AudioStream.h"
#include "sipengine/media/MediaEndpoint.h"

namespace lumoro::media {

class TurnClient;
class IceChecker;

struct TurnSettings {
    NetAddress server;
    std::string username;
    std::string password;
};

struct CallAudioOptions {
    std::string name = "sip:call";
    bool ice = false;   // ICE transport with connectivity checks
    bool srtp = false;  // offer SDES-keyed SRTP (RTP/SAVP)
    std::optional<NetAddress> stunServer;
    std::optional<TurnSettings> turn;
    int dtmfPayloadType = 101;
    bool plc = true;
};

enum class MediaTransportKind { Udp, Ice };

class CallAudio {
public:
    CallAudio(MediaEndpoint& endpoint, CallAudioOptions options);
    ~CallAudio();
    CallAudio(const CallAudio&) = delete;
    CallAudio& operator=(const CallAudio&) = delete;

    // Opens the sockets and gathers candidates (a TURN allocation waits for
    // the server, at most a couple of seconds).
    bool open(std::string& error);
    // Our audio section: an offer when `remoteSdp` is empty, else the answer
    // to it. Answers an empty text with `status` 415 when no codec matches.
    std::string localSection(const std::string& remoteSdp, const std::string& direction, int& status);
    // Offer and answer known: start the stream, or restart it on the new SDP.
    // `localIsOffer` tells which of the two is the answer (whose codec wins).
    bool update(const std::string& localSdp, const std::string& remoteSdp, bool localIsOffer, std::string& error);
    void close();

    int slot() const;
    std::shared_ptr<AudioStream> stream() const;
    MediaTransportKind transport() const { return options_.ice ? MediaTransportKind::Ice : MediaTransportKind::Udp; }
    NetAddress localAddress() const;
    std::optional<NetAddress> relayAddress() const;
    const CallAudioOptions& options() const { return options_; }

private:
    AudioSection baseSection() const;

    MediaEndpoint& endpoint_;
    CallAudioOptions options_;
    mutable std::mutex mutex_;
    std::shared_ptr<RtpSession> rtp_;
    std::unique_ptr<TurnClient> turn_;
    std::unique_ptr<IceChecker> ice_;
    std::optional<NetAddress> reflexive_;
    std::string txKey_;
    std::string iceUfrag_;
    std::string icePwd_;
    std::shared_ptr<AudioStream> stream_;
    int slot_ = -1;
    bool isOfferer_ = false;
    std::string appliedRemote_;
    std::string appliedLocal_;
};

}  // namespace lumoro::media
