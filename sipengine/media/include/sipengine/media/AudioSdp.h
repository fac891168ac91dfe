#pragma once
// The audio media section of our SDP: written for offers and answers, read
// back from the peer's SDP, and the codec choice between the two.

#include <optional>
#include <string>
#include <vector>

#include "sipengine/media/AudioCodec.h"
#include "sipengine/media/CodecRegistry.h"
#include "sipengine/media/UdpSocket.h"

namespace lumoro::media {

struct SdpCodec {
    int payloadType = -1;
    std::string name;
    unsigned clockRate = 8000;
    unsigned channels = 1;
    FormatParams fmtp;
};

struct IceCandidateLine {
    std::string foundation;
    int component = 1;
    uint32_t priority = 0;
    NetAddress address;
    std::string type;  // "host", "srflx", "relay"
    std::string text() const;
    static std::optional<IceCandidateLine> parse(const std::string& value);
};

struct AudioSection {
    int port = 0;
    std::string proto = "RTP/AVP";
    std::string connection;  // media-level, else session-level c= address
    std::vector<SdpCodec> codecs;
    int dtmfPayloadType = -1;
    std::string direction = "sendrecv";
    std::string iceUfrag;
    std::string icePwd;
    std::vector<IceCandidateLine> candidates;
    std::string cryptoKey;  // inline key of the first crypto line we can use
    int cryptoTag = 1;
    int rtcpPort = 0;
    NetAddress rtpAddress() const { return {connection, static_cast<uint16_t>(port)}; }
    NetAddress rtcpAddress() const { return {connection, static_cast<uint16_t>(rtcpPort ? rtcpPort : port + 1)}; }
};

// Writes "m=audio ..." and its attributes, each line ending in CRLF.
std::string writeAudioSection(const AudioSection& section);
// Reads the first audio section of a whole SDP body (session-level c=,
// ice-ufrag and ice-pwd fill in what the section lacks).
std::optional<AudioSection> parseAudioSection(const std::string& sdp);
// True when the first audio line, or the session, carries both ICE credentials.
bool audioOffersIce(const std::string& sdp);

// Our codec list as SDP codecs, by priority, with telephone-event last.
std::vector<SdpCodec> localSdpCodecs(const CodecRegistry& registry, int dtmfPayloadType);
// The codec both sides can use: the first of the peer's list we support
// (the offerer's order wins), with the peer's payload type.
std::optional<SdpCodec> chooseCodec(const CodecRegistry& registry, const AudioSection& remote);

}  // namespace lumoro::media
