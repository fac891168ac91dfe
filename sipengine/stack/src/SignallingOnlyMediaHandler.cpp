// Negotiates audio and video lines without opening any media socket, so the
// stack can be used (and tested) before a media core is attached.

#include <map>

#include "sipengine/stack/CallMediaHandler.h"
#include "sipengine/stack/SdpText.h"
#include "sipengine/stack/StatusCodes.h"

namespace lumoro::stack {

namespace {

constexpr const char* kAudioFormats =
    "a=rtpmap:0 PCMU/8000\r\n"
    "a=rtpmap:8 PCMA/8000\r\n"
    "a=rtpmap:101 telephone-event/8000\r\n"
    "a=fmtp:101 0-15\r\n";

std::string videoFormats(const std::string& payloadType) {
    return "a=rtpmap:" + payloadType + " H264/90000\r\n" + "a=fmtp:" + payloadType +
           " profile-level-id=42e01f;packetization-mode=1\r\n";
}

std::string answerDirection(const std::string& remote, bool localHold) {
    if (remote == "inactive") return "inactive";
    if (remote == "sendonly") return localHold ? "inactive" : "recvonly";
    if (remote == "recvonly") return localHold ? "sendonly" : "sendonly";
    return localHold ? "sendonly" : "sendrecv";
}

class SignallingOnlyMediaHandler final : public CallMediaHandler {
public:
    MediaSections localMedia(const MediaRequest& request) override {
        const bool answering =
            request.purpose == SdpPurpose::InitialAnswer || request.purpose == SdpPurpose::ReAnswer;
        return answering ? answer(request) : offer(request);
    }

    void mediaUpdate(int callId, const std::string& localSdp, const std::string& remoteSdp, bool) override {
        auto local = SdpText::parse(localSdp);
        CallMedia media;
        for (const auto& line : local.media) {
            if (line.port == 0) continue;
            media.audio = media.audio || line.type == "audio";
            media.video = media.video || line.type == "video";
        }
        calls_[callId] = media;
    }

    void mediaStop(int callId) override { calls_.erase(callId); }

    bool requestKeyFrame(int callId) override {
        auto it = calls_.find(callId);
        return it != calls_.end() && it->second.video;
    }

    int sendDtmf(int callId, const std::string&) override {
        auto it = calls_.find(callId);
        return it != calls_.end() && it->second.audio ? kSuccess : kInvalidOperation;
    }

    int audioLossRate(int callId) override { return calls_.count(callId) ? 0 : kInvalidArgument; }
    double averageAudioLossRate(int callId) override { return calls_.count(callId) ? 0.0 : kInvalidArgument; }

private:
    struct CallMedia {
        bool audio = false;
        bool video = false;
    };

    int nextPort() {
        nextPort_ = nextPort_ >= 29998 ? 20000 : nextPort_ + 2;
        return nextPort_;
    }

    MediaSections offer(const MediaRequest& request) {
        const std::string dir = request.localHold ? "sendonly" : "sendrecv";
        std::string text = "m=audio " + std::to_string(nextPort()) + " RTP/AVP 0 8 101\r\n" + kAudioFormats +
                           "a=" + dir + "\r\n";
        const char* contents[] = {"main", "slides"};
        for (int i = 0; i < request.videoCount && i < 2; ++i) {
            text += "m=video " + std::to_string(nextPort()) + " RTP/AVP 96\r\n" + videoFormats("96") +
                    "a=content:" + contents[i] + "\r\n" + "a=" + dir + "\r\n";
        }
        return {kSuccess, text};
    }

    MediaSections answer(const MediaRequest& request) {
        auto remote = SdpText::parse(request.remoteSdp);
        MediaSections result;
        bool audioUsable = false;
        for (const auto& line : remote.media) {
            if (line.type == "audio" && line.port != 0) {
                std::string formats;
                std::string attributes;
                for (const auto& pt : line.formats) {
                    const std::string name = line.encodingOf(pt);
                    if (name == "PCMU" || name == "PCMA") {
                        formats += " " + pt;
                        attributes += "a=rtpmap:" + pt + " " + name + "/8000\r\n";
                        audioUsable = true;
                    } else if (name == "telephone-event") {
                        formats += " " + pt;
                        attributes += "a=rtpmap:" + pt + " telephone-event/8000\r\n";
                    }
                }
                if (!audioUsable) {
                    result.text += "m=audio 0 " + line.proto + " " + (line.formats.empty() ? "0" : line.formats[0]) + "\r\n";
                    continue;
                }
                result.text += "m=audio " + std::to_string(nextPort()) + " " + line.proto + formats + "\r\n" +
                               attributes + "a=" + answerDirection(line.direction(), request.localHold) + "\r\n";
            } else if (line.type == "video" && line.port != 0 && h264Of(line).size()) {
                const std::string pt = h264Of(line);
                bool hasContent = false;
                const std::string content = line.attribute("content", &hasContent);
                result.text += "m=video " + std::to_string(nextPort()) + " " + line.proto + " " + pt + "\r\n" +
                               videoFormats(pt) + (hasContent ? "a=content:" + content + "\r\n" : "") + "a=" +
                               answerDirection(line.direction(), request.localHold) + "\r\n";
            } else {
                result.text += "m=" + line.type + " 0 " + line.proto + " " +
                               (line.formats.empty() ? "0" : line.formats[0]) + "\r\n";
            }
        }
        if (!audioUsable) result.status = 415;
        return result;
    }

    static std::string h264Of(const SdpMediaLine& line) {
        for (const auto& pt : line.formats) {
            if (line.encodingOf(pt) == "H264") return pt;
        }
        return {};
    }

    std::map<int, CallMedia> calls_;
    int nextPort_ = 20000;
};

}  // namespace

std::unique_ptr<CallMediaHandler> makeSignallingOnlyMediaHandler() {
    return std::make_unique<SignallingOnlyMediaHandler>();
}

}  // namespace lumoro::stack
