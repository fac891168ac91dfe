#pragma once
// A small reader of SDP text: enough to see the media lines, their formats,
// directions and the ICE credentials of an offer.

#include <string>
#include <vector>

namespace lumoro::stack {

struct SdpMediaLine {
    std::string type;                 // "audio", "video", ...
    int port = 0;
    std::string proto;
    std::vector<std::string> formats; // payload type numbers as written
    std::vector<std::string> attributes;  // "a=" values without the "a="
    // Value of "a=<name>:<value>", or of a flag attribute as empty text; `found` tells which.
    std::string attribute(const std::string& name, bool* found = nullptr) const;
    // Encoding name of a payload type from its rtpmap ("PCMU" for 0 when no rtpmap).
    std::string encodingOf(const std::string& payloadType) const;
    std::string direction() const;    // "sendrecv" when none is given
};

struct SdpText {
    std::vector<std::string> sessionAttributes;
    std::string connectionAddress;
    std::vector<SdpMediaLine> media;

    static SdpText parse(const std::string& text);
    std::string sessionAttribute(const std::string& name, bool* found = nullptr) const;
    // The line or the session carries both "ice-ufrag" and "ice-pwd".
    bool usesIce(const SdpMediaLine& line) const;
    int countOf(const std::string& type) const;
    bool valid() const { return !media.empty(); }
};

}  // namespace lumoro::stack
