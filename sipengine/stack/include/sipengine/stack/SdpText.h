#pragma once
// A small reader of SDP text: enough to see the media lines, their formats,
// directions and the ICE credentials of an offer.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumoro::stack {

struct SdpMediaLine {
    std::string type;                 // "audio", "video", ...
    int port = 0;
    std::string proto;
    std::vector<std::string> formats; // payload type numbers as written
    std::string connectionAddress;    // the line's own "c=" address, empty when it has none
    // "a=" values without the "a=", as views into the text the line was read
    // from (which the line keeps alive): SDP is read on every call set-up,
    // and a string per attribute made most of that cost.
    std::vector<std::string_view> attributes;
    // Value of "a=<name>:<value>", or of a flag attribute as empty text; `found` tells which.
    std::string attribute(const std::string& name, bool* found = nullptr) const;
    // Encoding name of a payload type from its rtpmap ("PCMU" for 0 when no rtpmap).
    std::string encodingOf(const std::string& payloadType) const;
    // Value of `name` (case-insensitive) in the payload type's "a=fmtp" parameters, empty when absent.
    std::string formatParameter(const std::string& payloadType, std::string_view name) const;
    std::string direction() const;    // "sendrecv" when none is given

private:
    friend struct SdpText;
    std::shared_ptr<const std::string> source_;
};

struct SdpText {
    std::vector<std::string_view> sessionAttributes;  // views into the text read, kept alive as for lines
    std::string connectionAddress;
    std::vector<SdpMediaLine> media;

    static SdpText parse(const std::string& text);
    std::string sessionAttribute(const std::string& name, bool* found = nullptr) const;
    // The line or the session carries both "ice-ufrag" and "ice-pwd".
    bool usesIce(const SdpMediaLine& line) const;
    int countOf(const std::string& type) const;
    bool valid() const { return !media.empty(); }

private:
    std::shared_ptr<const std::string> source_;
};

}  // namespace lumoro::stack
