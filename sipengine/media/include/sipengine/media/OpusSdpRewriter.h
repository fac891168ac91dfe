#pragma once
// Opus is always "opus/48000/2" on the wire whatever rate the codec runs at.
// Incoming SDP is rewritten to our one-channel form so it matches the local
// codec; outgoing SDP gets the wire form back.

#include <string>

namespace lumoro::media {

class OpusSdpRewriter {
public:
    // Rates outside 1..48000 fall back to 48000.
    explicit OpusSdpRewriter(int rate = 48000);
    int rate() const { return rate_; }

    // Rewrites the first "opus/48000/2" (any case) in place, padding with blanks
    // to its 12 characters. Only "application/sdp" bodies are touched.
    // Answers true when the body changed.
    bool rewriteIncoming(const std::string& contentType, std::string& body) const;
    // In the first audio media section, the first rtpmap naming opus gets
    // "opus/48000/2" after the text before "opus".
    bool rewriteOutgoing(const std::string& contentType, std::string& body) const;

private:
    int rate_;
};

}  // namespace lumoro::media
