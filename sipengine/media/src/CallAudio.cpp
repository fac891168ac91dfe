#include "sipengine/media/CallAudio.h"

#include "platform/core/Log.h"
#include "sipengine/media/IceChecker.h"
#include "sipengine/media/OpusSdpRewriter.h"
#include "sipengine/media/StunMessage.h"
#include "sipengine/media/TurnClient.h"

namespace lumoro::media {
namespace {

constexpr uint32_t kHostPriority = (126u << 24) | (65535u << 8) | 255u;
constexpr uint32_t kReflexivePriority = (100u << 24) | (65535u << 8) | 255u;
constexpr uint32_t kRelayPriority = (0u << 24) | (65535u << 8) | 255u;

// One STUN Binding to learn our public address (blocking, short).
std::optional<NetAddress> reflexiveAddress(UdpSocket& socket, const NetAddress& server)
{
    const auto tid = stun::newTransactionId();
    const auto request = stun::MessageBuilder(stun::Binding, stun::Request, tid).finish({}, true);
    uint8_t buffer[1500];
    for (int attempt = 0; attempt < 4; ++attempt) {
        socket.sendTo(server, request.data(), request.size());
        NetAddress from;
        const int got = socket.receive(buffer, sizeof buffer, from, 200);
        if (got <= 0) continue;
        auto answer = stun::decode(buffer, static_cast<size_t>(got));
        if (answer && answer->tid == tid && answer->cls == stun::Success && answer->xorMapped) return answer->xorMapped;
    }
    return std::nullopt;
}

}  // namespace

CallAudio::CallAudio(MediaEndpoint& endpoint, CallAudioOptions options) : endpoint_(endpoint), options_(std::move(options)) {}

CallAudio::~CallAudio()
{
    close();
}

bool CallAudio::open(std::string& error)
{
    std::lock_guard lock(mutex_);
    if (rtp_) return true;
    auto rtp = std::make_shared<RtpSession>();
    const auto& config = endpoint_.config();
    if (!rtp->open(config.rtpHost, config.rtpPortMin, config.rtpPortMax, error)) return false;
    // The reflexive address is learnt before the receive thread owns the socket.
    if (options_.ice && options_.stunServer) {
        reflexive_ = reflexiveAddress(rtp->rtpSocket(), *options_.stunServer);
        if (!reflexive_) LUM_LOG_WARN("STUN server %s did not answer; no server-reflexive candidate",
                                      options_.stunServer->text().c_str());
    }
    if (options_.turn) {
        turn_ = std::make_unique<TurnClient>(*rtp, options_.turn->server, options_.turn->username, options_.turn->password);
        turn_->install();
        if (!turn_->allocate(error)) {
            turn_.reset();
            return false;
        }
    }
    if (options_.ice) {
        iceUfrag_ = IceChecker::randomToken(8);
        icePwd_ = IceChecker::randomToken(24);
    }
    if (options_.srtp) txKey_ = SrtpContext::newKey();
    rtp_ = std::move(rtp);
    return true;
}

AudioSection CallAudio::baseSection() const
{
    AudioSection section;
    const NetAddress local = rtp_->localRtp();
    // Without ICE a relay, when we have one, is the only address we give out.
    const bool relayOnly = turn_ && !options_.ice;
    const NetAddress advertised = relayOnly ? *turn_->relayed() : local;
    section.port = advertised.port;
    section.connection = advertised.host;
    section.rtcpPort = relayOnly ? 0 : rtp_->localRtcp().port;
    section.proto = options_.srtp ? "RTP/SAVP" : "RTP/AVP";
    section.cryptoKey = txKey_;
    if (options_.ice) {
        section.iceUfrag = iceUfrag_;
        section.icePwd = icePwd_;
        section.candidates.push_back({"1", 1, kHostPriority, local, "host"});
        if (reflexive_ && !(*reflexive_ == local)) section.candidates.push_back({"2", 1, kReflexivePriority, *reflexive_, "srflx"});
        if (turn_ && turn_->relayed()) section.candidates.push_back({"3", 1, kRelayPriority, *turn_->relayed(), "relay"});
    }
    return section;
}

std::string CallAudio::localSection(const std::string& remoteSdp, const std::string& direction, int& status)
{
    std::lock_guard lock(mutex_);
    status = kSuccess;
    if (!rtp_) {
        status = kInvalidOperation;
        return {};
    }
    AudioSection section = baseSection();
    section.direction = direction.empty() ? "sendrecv" : direction;
    const auto& registry = endpoint_.codecs();
    if (remoteSdp.empty()) {
        if (!stream_) isOfferer_ = true;
        section.codecs = localSdpCodecs(registry, options_.dtmfPayloadType);
    } else {
        std::string remote = remoteSdp;
        OpusSdpRewriter().rewriteIncoming("application/sdp", remote);
        const auto offer = parseAudioSection(remote);
        const auto chosen = offer ? chooseCodec(registry, *offer) : std::nullopt;
        if (!chosen) {
            status = 415;
            return {};
        }
        SdpCodec codec = *chosen;
        codec.fmtp = registry.defaultParams({codec.name, codec.clockRate, codec.channels, codec.payloadType}).decoderFmtp;
        section.codecs = {codec};
        if (offer->dtmfPayloadType >= 0) section.codecs.push_back({offer->dtmfPayloadType, "telephone-event", 8000, 1, {{"0-16", ""}}});
        if (offer->cryptoKey.empty()) {
            section.cryptoKey.clear();
            section.proto = "RTP/AVP";
        }
        section.cryptoTag = offer->cryptoTag;
    }
    std::string text = writeAudioSection(section);
    // Opus travels as "opus/48000/2" whatever we run it at.
    OpusSdpRewriter().rewriteOutgoing("application/sdp", text);
    return text;
}

bool CallAudio::update(const std::string& localSdp, const std::string& remoteSdp, bool localIsOffer, std::string& error)
{
    std::unique_lock lock(mutex_);
    if (!rtp_) {
        error = "audio line not open";
        return false;
    }
    std::string local = localSdp, remote = remoteSdp;
    OpusSdpRewriter rewriter;
    rewriter.rewriteIncoming("application/sdp", local);
    rewriter.rewriteIncoming("application/sdp", remote);
    const auto ours = parseAudioSection(local);
    const auto theirs = parseAudioSection(remote);
    if (!ours || !theirs) {
        error = "no audio line in the SDP";
        return false;
    }
    // The codec in use is the first of the answer's list we know, with the
    // payload type the answer gives it.
    const auto chosen = chooseCodec(endpoint_.codecs(), localIsOffer ? *theirs : *ours);
    if (!chosen) {
        error = "no common audio codec";
        return false;
    }
    SdpCodec codec = *chosen;
    for (const auto& c : theirs->codecs) {
        if (equalsIgnoreCase(c.name, codec.name) && c.clockRate == codec.clockRate) codec.fmtp = c.fmtp;
    }
    const bool send = theirs->direction == "sendrecv" || theirs->direction == "recvonly";
    const bool receive = theirs->direction == "sendrecv" || theirs->direction == "sendonly";
    const bool sendLocal = ours->direction == "sendrecv" || ours->direction == "sendonly";
    const bool receiveLocal = ours->direction == "sendrecv" || ours->direction == "recvonly";
    if (theirs->port == 0) {
        error = "audio line rejected by the peer";
        return false;
    }

    // A path the ICE checks already chose outlives later offers and answers.
    const auto chosenPath = ice_ ? ice_->selected() : std::nullopt;
    if (chosenPath) {
        rtp_->setRemote(*chosenPath, {chosenPath->host, static_cast<uint16_t>(chosenPath->port + 1)});
    } else {
        rtp_->setRemote(theirs->rtpAddress(), theirs->rtcpAddress());
    }
    if (options_.srtp && !ours->cryptoKey.empty() && !theirs->cryptoKey.empty() &&
        !rtp_->enableSrtp(ours->cryptoKey, theirs->cryptoKey, error)) {
        return false;
    }
    if (turn_ && !options_.ice && !turn_->permit(theirs->rtpAddress(), error)) return false;
    // Without ICE everything goes through the relay; with ICE the relayed
    // candidate is only advertised and media leaves from the host socket.
    if (turn_ && !options_.ice) {
        TurnClient* turn = turn_.get();
        rtp_->setSender([turn](const NetAddress& to, const uint8_t* data, size_t size) { return turn->send(to, data, size); });
    }
    if (options_.ice && !theirs->iceUfrag.empty() && !ice_) {
        // The side that sent the offer controls the checks.
        ice_ = std::make_unique<IceChecker>(*rtp_, iceUfrag_, icePwd_, isOfferer_);
        ice_->setRemote(theirs->iceUfrag, theirs->icePwd, theirs->candidates);
        IceChecker* ice = ice_.get();
        TurnClient* turn = turn_.get();
        rtp_->setTransportHook([ice, turn](const uint8_t* data, size_t size, const NetAddress& from) {
            return (turn && turn->onDatagram(data, size, from)) || ice->onDatagram(data, size, from);
        });
        std::weak_ptr<RtpSession> weakRtp = rtp_;
        rtp_->setPeriodic([ice, turn, weakRtp, remote = theirs->rtpAddress(), rtcp = theirs->rtcpAddress()]() mutable {
            ice->periodic();
            if (turn) turn->periodic();
            if (auto chosen = ice->selected(); chosen && !(*chosen == remote)) {
                remote = *chosen;
                if (auto session = weakRtp.lock()) session->setRemote(*chosen, {chosen->host, static_cast<uint16_t>(chosen->port + 1)});
            }
        });
    }

    AudioStreamConfig config;
    config.name = options_.name;
    config.codec = {codec.name, codec.clockRate, codec.channels, codec.payloadType};
    config.remoteFmtp = codec.fmtp;
    config.dtmfPayloadType = theirs->dtmfPayloadType;
    config.plc = options_.plc;
    config.send = send && sendLocal;
    config.receive = receive && receiveLocal;
    auto stream = AudioStream::create(endpoint_.codecs(), endpoint_.bridge().sampleRate(), config, rtp_, error);
    if (!stream) return false;
    // Media updates replace the stream but keep its bridge slot's connections.
    std::vector<int> listeners, sources;
    auto& bridge = endpoint_.bridge();
    if (slot_ >= 0) {
        for (const auto& port : bridge.ports()) {
            if (port.slot == slot_) listeners = port.listeners;
            for (int to : port.listeners) {
                if (to == slot_) sources.push_back(port.slot);
            }
        }
        bridge.removePort(slot_);
    }
    const int slot = bridge.addPort(stream);
    if (slot < 0) {
        error = "conference bridge is full";
        return false;
    }
    for (int to : listeners) bridge.connect(slot, to);
    for (int from : sources) bridge.connect(from, slot);
    stream->setConferenceSlot(slot);
    slot_ = slot;
    stream_ = stream;
    appliedLocal_ = localSdp;
    appliedRemote_ = remoteSdp;
    rtp_->start();
    return true;
}

void CallAudio::close()
{
    std::shared_ptr<RtpSession> rtp;
    {
        std::lock_guard lock(mutex_);
        if (slot_ >= 0) endpoint_.bridge().removePort(slot_);
        slot_ = -1;
        stream_.reset();
        rtp = std::move(rtp_);
    }
    if (rtp) {
        rtp->stop();
        rtp->setTransportHook(nullptr);
        rtp->setPeriodic(nullptr);
        rtp->setSender(nullptr);
    }
    ice_.reset();
    turn_.reset();
}

int CallAudio::slot() const
{
    std::lock_guard lock(mutex_);
    return slot_;
}

std::shared_ptr<AudioStream> CallAudio::stream() const
{
    std::lock_guard lock(mutex_);
    return stream_;
}

NetAddress CallAudio::localAddress() const
{
    std::lock_guard lock(mutex_);
    return rtp_ ? rtp_->localRtp() : NetAddress{};
}

std::optional<NetAddress> CallAudio::relayAddress() const
{
    std::lock_guard lock(mutex_);
    return turn_ ? turn_->relayed() : std::nullopt;
}

}  // namespace lumoro::media
