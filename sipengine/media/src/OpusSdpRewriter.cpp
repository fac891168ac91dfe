/*
 * Rewrites the Opus entry in SDP bodies, so that the local side sees mono at a chosen rate while
 * the wire carries one fixed form. Both directions return false and leave the body alone unless
 * the content type is SDP and an Opus entry is found. Incoming text keeps its length; outgoing
 * text may change length.
 */
#include "sipengine/media/OpusSdpRewriter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace lumoro::media {
namespace {

constexpr const char* kWireForm = "opus/48000/2";
constexpr size_t kWireFormLength = 12;
constexpr size_t kMaxRtpmapValue = 19;

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool isSdp(const std::string& contentType)
{
    // Parameters after ';' are cut off first, so "Application/SDP; charset=utf-8" still matches.
    std::string type = lower(contentType.substr(0, contentType.find(';')));
    type.erase(std::remove_if(type.begin(), type.end(), [](unsigned char c) { return std::isspace(c); }), type.end());
    return type == "application/sdp";
}

size_t lineEnd(const std::string& body, size_t from)
{
    const size_t end = body.find_first_of("\r\n", from);
    return end == std::string::npos ? body.size() : end;
}

}  // namespace

// A rate outside 1 to 48000 becomes 48000, which also keeps the text built from it within
// kWireFormLength.
OpusSdpRewriter::OpusSdpRewriter(int rate) : rate_(rate > 0 && rate <= 48000 ? rate : 48000) {}

bool OpusSdpRewriter::rewriteIncoming(const std::string& contentType, std::string& body) const
{
    if (!isSdp(contentType)) return false;
    // The lowered copy has the same length, so the offset holds in body too.
    const size_t at = lower(body).find(kWireForm);
    if (at == std::string::npos) return false;
    char local[32];
    std::snprintf(local, sizeof local, "opus/%d/1", rate_);
    std::string replacement(local);
    // Padding keeps the body length unchanged: at 8000, "opus/8000/1" has 11 characters and gains
    // one space.
    replacement.resize(kWireFormLength, ' ');
    body.replace(at, kWireFormLength, replacement);
    return true;
}

bool OpusSdpRewriter::rewriteOutgoing(const std::string& contentType, std::string& body) const
{
    if (!isSdp(contentType)) return false;
    size_t pos = 0;
    bool inAudio = false;
    while (pos < body.size()) {
        const size_t end = lineEnd(body, pos);
        const std::string line = body.substr(pos, end - pos);
        if (line.rfind("m=", 0) == 0) {
            // Only the first audio section is looked at.
            if (inAudio) return false;
            inAudio = line.rfind("m=audio", 0) == 0;
        } else if (inAudio && line.rfind("a=rtpmap:", 0) == 0) {
            const std::string value = line.substr(9);
            const size_t opusAt = lower(value).find("opus");
            if (opusAt != std::string::npos) {
                // Everything after the name is replaced: "111 opus/8000/1" becomes "111
                // opus/48000/2", 16 characters and under the cap.
                std::string rewritten = (value.substr(0, opusAt) + kWireForm).substr(0, kMaxRtpmapValue);
                body.replace(pos + 9, value.size(), rewritten);
                return true;
            }
        }
        pos = end;
        while (pos < body.size() && (body[pos] == '\r' || body[pos] == '\n')) ++pos;
    }
    return false;
}

}  // namespace lumoro::media
