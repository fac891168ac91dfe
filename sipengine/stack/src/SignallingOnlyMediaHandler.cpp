// Negotiates audio and video lines without opening any media socket, so the
// stack can be used (and tested) before a media core is attached.

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string_view>

#include "sipengine/stack/CallMediaHandler.h"
#include "sipengine/stack/SdpText.h"
#include "sipengine/stack/StatusCodes.h"

namespace lumoro::stack {

namespace {

// These payload types must agree with the list "0 8 101" that offer() writes into its audio line.
constexpr const char* kAudioFormats =
    "a=rtpmap:0 PCMU/8000\r\n"
    "a=rtpmap:8 PCMA/8000\r\n"
    "a=rtpmap:101 telephone-event/8000\r\n"
    "a=fmtp:101 0-15\r\n";

// Appends every piece to `text`: offers and answers are built on every call,
// and chains of `+` would make a temporary string per piece.
void append(std::string& text, std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) text.append(piece);
}

// The payload type ties the rtpmap and fmtp lines to the media line, so it must be the number
// written there: 96 in an offer, the peer's own number in an answer.
void appendVideoFormats(std::string& text, std::string_view payloadType) {
    append(text, {"a=rtpmap:", payloadType, " H264/90000\r\na=fmtp:", payloadType,
                  " profile-level-id=42e01f;packetization-mode=1\r\n"});
}

// The answer gives the direction as seen from our side, so the peer's "sendonly" becomes
// "recvonly". Local hold takes away receiving: the same offer then gives "inactive", and
// "sendrecv" gives "sendonly".
std::string answerDirection(const std::string& remote, bool localHold) {
    if (remote == "inactive") return "inactive";
    if (remote == "sendonly") return localHold ? "inactive" : "recvonly";
    if (remote == "recvonly") return localHold ? "sendonly" : "sendonly";
    return localHold ? "sendonly" : "sendrecv";
}

// The first three words of `text` (split on spaces and tabs); false when it has fewer.
bool firstWords(std::string_view text, std::string_view (&words)[3]) {
    size_t pos = 0;
    for (auto& word : words) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        size_t end = pos;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
        // Words already found stay filled in when this fails, so the caller must not use the array
        // after false.
        if (end == pos) return false;
        word = text.substr(pos, end - pos);
        pos = end;
    }
    return true;
}

// Builds the media part of offers and answers as text and remembers, per call, which kinds of
// media are open. localMedia keeps nothing but the port counter; the per-call record comes from
// mediaUpdate, and the queries about a call depend on it until mediaStop. The members have no
// lock, so calls into one handler must not overlap.
class SignallingOnlyMediaHandler final : public CallMediaHandler {
public:
    MediaSections localMedia(const MediaRequest& request) override {
        const bool answering =
            request.purpose == SdpPurpose::InitialAnswer || request.purpose == SdpPurpose::ReAnswer;
        return answering ? answer(request) : offer(request);
    }

    // The record is taken from our own description alone, since a line we refused has port 0
    // there; remoteSdp is not read.
    void mediaUpdate(int callId, const std::string& localSdp, const std::string& remoteSdp, bool) override {
        // Only the media lines matter here (read as SdpText reads them); this
        // runs on every call set-up.
        CallMedia media;
        const std::string_view sdp(localSdp);
        // Jumps from one "m=" line to the next instead of visiting every line.
        auto nextMediaLine = [sdp](size_t from) {
            // The newline in the pattern limits matches to the start of a line; the one added
            // steps over it.
            const size_t at = sdp.find("\nm=", from);
            return at == std::string_view::npos ? at : at + 1;
        };
        // A media line at the very start has no newline before it, so the search would miss it.
        for (size_t start = sdp.substr(0, 2) == "m=" ? 0 : nextMediaLine(0); start != std::string_view::npos;) {
            const size_t newline = sdp.find('\n', start);
            std::string_view line = sdp.substr(start, newline == std::string_view::npos ? newline : newline - start);
            // The search resumes at the newline itself, not behind it, because the pattern needs
            // that newline to find a media line that follows directly.
            start = newline == std::string_view::npos ? newline : nextMediaLine(newline);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            std::string_view words[3];
            if (!firstWords(line.substr(2), words)) continue;
            // Port 0 marks a refused or closed line, which must not count as open media. The word
            // is copied because atoi needs a terminated string.
            if (std::atoi(std::string(words[1]).c_str()) == 0) continue;
            // One open line of a kind is enough; a later line of another kind does not clear the
            // flag.
            media.audio = media.audio || words[0] == "audio";
            media.video = media.video || words[0] == "video";
        }
        // The whole record is replaced, so video closed by a later negotiation is forgotten.
        calls_[callId] = media;
    }

    void mediaStop(int callId) override { calls_.erase(callId); }

    // Sends nothing; it only tells whether the call is known and has an open video line.
    bool requestKeyFrame(int callId) override {
        auto it = calls_.find(callId);
        return it != calls_.end() && it->second.video;
    }

    // The digits are ignored; success means that the call has open audio.
    int sendDtmf(int callId, const std::string&) override {
        auto it = calls_.find(callId);
        return it != calls_.end() && it->second.audio ? kSuccess : kInvalidOperation;
    }

    // No packets flow, so a known call has zero loss. An unknown call gets the error code through
    // the same return value.
    int audioLossRate(int callId) override { return calls_.count(callId) ? 0 : kInvalidArgument; }
    double averageAudioLossRate(int callId) override { return calls_.count(callId) ? 0.0 : kInvalidArgument; }

private:
    struct CallMedia {
        bool audio = false;
        bool video = false;
    };

    // Moves on before answering, so the first port is 20002. The numbers stay even and wrap from
    // 29998 to 20000; nothing checks whether a port is still in use by another call, as no socket
    // is opened.
    int nextPort() {
        nextPort_ = nextPort_ >= 29998 ? 20000 : nextPort_ + 2;
        return nextPort_;
    }

    MediaSections offer(const MediaRequest& request) {
        const std::string_view dir = request.localHold ? "sendonly" : "sendrecv";
        MediaSections result{kSuccess, {}};
        result.text.reserve(512);
        const std::string audioPort = std::to_string(nextPort());
        append(result.text, {"m=audio ", audioPort, " RTP/AVP 0 8 101\r\n", kAudioFormats, "a=", dir, "\r\n"});
        const char* contents[] = {"main", "slides"};
        // The bound of two also protects the index into contents.
        for (int i = 0; i < request.videoCount && i < 2; ++i) {
            // A closed line still takes its place, because SDP matches media lines by position.
            // With the first of two video lines closed, "slides" remains the third media line.
            if (request.videoLineClosed(i)) {
                result.text += "m=video 0 RTP/AVP 96\r\n";
                continue;
            }
            const std::string videoPort = std::to_string(nextPort());
            append(result.text, {"m=video ", videoPort, " RTP/AVP 96\r\n"});
            appendVideoFormats(result.text, "96");
            append(result.text, {"a=content:", contents[i], "\r\na=", dir, "\r\n"});
        }
        return result;
    }

    MediaSections answer(const MediaRequest& request) {
        SdpText parsed;
        // Parses only when the caller has not handed over a parsed offer. Either way remote refers
        // to an object that lives until the method returns.
        if (!request.remoteOffer) parsed = SdpText::parse(request.remoteSdp);
        const SdpText& remote = request.remoteOffer ? *request.remoteOffer : parsed;
        MediaSections result;
        result.text.reserve(request.remoteSdp.size());
        bool audioUsable = false;
        // A first answer carries at most the video lines the call asks for; an answer inside the call keeps
        // what the offer holds.
        int videoLeft = request.purpose == SdpPurpose::InitialAnswer ? std::clamp(request.videoCount, 0, 2) : kMaxCalls;
        // Each offered line gets exactly one line in the answer, in the same order, accepted or
        // with port 0; the peer pairs them by position.
        for (const auto& line : remote.media) {
            if (line.type == "audio" && line.port != 0) {
                std::string formats;
                std::string attributes;
                // Known formats keep the peer's order and numbers. An offer of "0 96 101", where
                // 96 has an unknown encoding and 101 is telephone-event, leaves " 0 101".
                for (const auto& pt : line.formats) {
                    const std::string name = line.encodingOf(pt);
                    if (name == "PCMU" || name == "PCMA" || name == "telephone-event") {
                        append(formats, {" ", pt});
                        append(attributes, {"a=rtpmap:", pt, " ", name, "/8000\r\n"});
                        // Telephone events alone cannot carry speech, so they do not make the
                        // audio usable.
                        audioUsable = audioUsable || name != "telephone-event";
                    }
                }
                if (!audioUsable) {
                    // A refused line still needs a format in SDP, so the first offered one is
                    // repeated, or "0" when there was none.
                    result.text += "m=audio 0 " + line.proto + " " + (line.formats.empty() ? "0" : line.formats[0]) + "\r\n";
                    continue;
                }
                const std::string port = std::to_string(nextPort());
                const std::string dir = answerDirection(line.direction(), request.localHold);
                append(result.text, {"m=audio ", port, " ", line.proto, formats, "\r\n", attributes, "a=", dir, "\r\n"});
            } else if (const std::string pt = line.type == "video" && line.port != 0 && videoLeft > 0 ? h264Of(line)
                                                                                                     : std::string();
                       !pt.empty()) {
                // Once the allowance is used up, further video lines fall through to the refusal
                // below. With videoCount 1 and two H264 lines in a first offer, the second is
                // answered with port 0.
                --videoLeft;
                bool hasContent = false;
                const std::string content = line.attribute("content", &hasContent);
                const std::string port = std::to_string(nextPort());
                append(result.text, {"m=video ", port, " ", line.proto, " ", pt, "\r\n"});
                appendVideoFormats(result.text, pt);
                // Repeats the peer's label, so that it can tell its main picture from its slides.
                if (hasContent) append(result.text, {"a=content:", content, "\r\n"});
                const std::string dir = answerDirection(line.direction(), request.localHold);
                append(result.text, {"a=", dir, "\r\n"});
            } else {
                // Reached by closed lines, other media types, and video without H264 or beyond the
                // allowance.
                result.text += "m=" + line.type + " 0 " + line.proto + " " +
                               (line.formats.empty() ? "0" : line.formats[0]) + "\r\n";
            }
        }
        // The text is still complete here; callers must look at the status before using it.
        if (!audioUsable) result.status = 415;
        return result;
    }

    // The peer's order decides when H264 is offered under several payload types; an empty result
    // means there is none.
    static std::string h264Of(const SdpMediaLine& line) {
        for (const auto& pt : line.formats) {
            if (line.encodingOf(pt) == "H264") return pt;
        }
        return {};
    }

    // Keyed by call id. A missing entry means no negotiation was reported yet, or the call was
    // stopped.
    std::map<int, CallMedia> calls_;
    int nextPort_ = 20000;
};

}  // namespace

std::unique_ptr<CallMediaHandler> makeSignallingOnlyMediaHandler() {
    return std::make_unique<SignallingOnlyMediaHandler>();
}

}  // namespace lumoro::stack
