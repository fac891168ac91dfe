#include "sipengine/media/StackMediaHandler.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "sipengine/media/IceChecker.h"
#include "sipengine/stack/SdpText.h"
#include "sipengine/stack/StatusCodes.h"

namespace lumoro::media {
namespace {

constexpr int kNoStream = 70004;
constexpr int kNoAudio = 70013;

std::string answerDirection(const std::string& remote, bool localHold)
{
    if (remote == "inactive") return "inactive";
    if (remote == "sendonly") return localHold ? "inactive" : "recvonly";
    if (remote == "recvonly") return "sendonly";
    return localHold ? "sendonly" : "sendrecv";
}

std::string h264Of(const stack::SdpMediaLine& line)
{
    for (const auto& pt : line.formats) {
        if (equalsIgnoreCase(line.encodingOf(pt), "H264")) return pt;
    }
    return {};
}

}  // namespace

StackMediaHandler::StackMediaHandler(MediaEndpoint& endpoint, StackMediaConfig config)
    : endpoint_(endpoint), config_(std::move(config))
{
}

StackMediaHandler::~StackMediaHandler()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
}

StackMediaHandler::CallMedia* StackMediaHandler::callFor(int callId, const stack::MediaRequest& request, std::string& error)
{
    auto& media = calls_[callId];
    if (!media.audio) {
        CallAudioOptions options;
        options.name = "sip:call " + std::to_string(callId);
        // The transport of a line is chosen once, when the line is first set up.
        options.ice = request.audioIce;
        options.srtp = config_.srtp;
        options.stunServer = config_.stunServer;
        const bool turnOptional = config_.turnOnIceLinesOnly;
        if (!turnOptional || request.audioIce) options.turn = config_.turn;
        options.plc = true;
        media.audio = std::make_unique<CallAudio>(endpoint_, options);
        bool opened = media.audio->open(error);
        if (!opened && turnOptional && options.turn) {
            options.turn.reset();
            media.audio = std::make_unique<CallAudio>(endpoint_, options);
            opened = media.audio->open(error);
        }
        if (!opened) {
            calls_.erase(callId);
            return nullptr;
        }
    }
    return &media;
}

std::string StackMediaHandler::videoSection(VideoLine& line, const std::string& payloadType, const std::string& content,
                                            const std::string& direction, size_t index) const
{
    if (line.disabled) return "m=video 0 RTP/AVP " + payloadType + "\r\n";
    const NetAddress local = line.rtp->localRtp();
    const VideoCodecParams& params = index == 0 ? config_.mainVideo : config_.slidesVideo;
    std::string text = "m=video " + std::to_string(local.port) + " RTP/AVP " + payloadType + "\r\n" + "c=IN IP4 " +
                       local.host + "\r\n" + "a=rtpmap:" + payloadType + " H264/90000\r\n" + "a=fmtp:" + payloadType +
                       " profile-level-id=" + params.profileLevelId + ";packetization-mode=1\r\n";
    if (!content.empty()) text += "a=content:" + content + "\r\n";
    if (line.transport == MediaTransportKind::Ice) {
        text += "a=ice-ufrag:" + line.iceUfrag + "\r\na=ice-pwd:" + line.icePwd + "\r\n";
        text += "a=candidate:1 1 UDP 2130706431 " + local.host + " " + std::to_string(local.port) + " typ host\r\n";
    }
    return text + "a=" + direction + "\r\n";
}

stack::MediaSections StackMediaHandler::localMedia(const stack::MediaRequest& request)
{
    std::lock_guard lock(mutex_);
    std::string error;
    CallMedia* media = callFor(request.callId, request, error);
    if (!media) {
        LUM_LOG_ERROR("call %d: audio line could not be opened: %s", request.callId, error.c_str());
        return {500, {}};
    }
    const bool answering =
        request.purpose == stack::SdpPurpose::InitialAnswer || request.purpose == stack::SdpPurpose::ReAnswer;
    media->lastLocalWasOffer = !answering;
    stack::MediaSections result;
    auto openVideo = [&](size_t index) -> VideoLine* {
        while (media->video.size() <= index) {
            VideoLine line;
            line.rtp = std::make_shared<RtpSession>();
            line.captureDevice = media->pendingCaptureDevice >= 0 ? media->pendingCaptureDevice : request.captureDevice;
            media->pendingCaptureDevice = -1;
            std::string bindError;
            if (!line.rtp->open(endpoint_.config().rtpHost, endpoint_.config().rtpPortMin, endpoint_.config().rtpPortMax,
                                bindError)) {
                LUM_LOG_ERROR("call %d: video line could not be opened: %s", request.callId, bindError.c_str());
                return nullptr;
            }
            line.transport = request.videoIce ? MediaTransportKind::Ice : MediaTransportKind::Udp;
            LUM_LOG_RAW(plat::log::Level::Debug, "%s", line.transport == MediaTransportKind::Ice
                                                           ? "pjsua_call_media_init, create_ice_media_transport"
                                                           : "pjsua_call_media_init, create_udp_media_transport");
            if (line.transport == MediaTransportKind::Ice) {
                line.iceUfrag = IceChecker::randomToken(8);
                line.icePwd = IceChecker::randomToken(24);
            }
            media->video.push_back(std::move(line));
        }
        return &media->video[index];
    };

    if (!answering) {
        int status = 0;
        result.text = media->audio->localSection({}, request.localHold ? "sendonly" : "sendrecv", status);
        const char* contents[] = {"main", "slides"};
        for (int i = 0; i < request.videoCount && i < stack::kMaxCalls - 1; ++i) {
            if (request.videoLineClosed(i)) {
                result.text += "m=video 0 RTP/AVP 97\r\n";
                continue;
            }
            if (VideoLine* line = openVideo(static_cast<size_t>(i))) {
                const std::string direction = request.localHold ? "sendonly" : line->direction;
                result.text += videoSection(*line, "97", i < 2 ? contents[i] : "", direction, size_t(i));
            }
        }
        result.status = status;
        return result;
    }

    // Answer: one section per offered line, in the offer's order.
    stack::SdpText parsed;
    if (!request.remoteOffer) parsed = stack::SdpText::parse(request.remoteSdp);
    const stack::SdpText& remote = request.remoteOffer ? *request.remoteOffer : parsed;
    bool audioDone = false;
    size_t videoIndex = 0;
    // A first answer carries at most the video lines the call asks for; an
    // answer inside the call keeps what the offer holds.
    const size_t videoLimit = request.purpose == stack::SdpPurpose::InitialAnswer
                                  ? size_t(std::clamp(request.videoCount, 0, 2))
                                  : size_t(stack::kMaxCalls - 1);
    for (const auto& line : remote.media) {
        if (line.type == "audio" && line.port != 0 && !audioDone) {
            int status = 0;
            const std::string section =
                media->audio->localSection(request.remoteSdp, answerDirection(line.direction(), request.localHold), status);
            if (status != 0) {
                result.status = 415;
                result.text += "m=audio 0 " + line.proto + " " + (line.formats.empty() ? "0" : line.formats[0]) + "\r\n";
            } else {
                result.text += section;
            }
            audioDone = true;
            continue;
        }
        const std::string pt = line.type == "video" ? h264Of(line) : std::string();
        if (line.type == "video" && line.port != 0 && !pt.empty() && videoIndex < videoLimit) {
            bool hasContent = false;
            const std::string content = line.attribute("content", &hasContent);
            const size_t index = videoIndex++;
            if (VideoLine* video = openVideo(index)) {
                result.text += videoSection(*video, pt, hasContent ? content : "", answerDirection(line.direction(), request.localHold), index);
                continue;
            }
        }
        result.text += "m=" + line.type + " 0 " + line.proto + " " + (line.formats.empty() ? "0" : line.formats[0]) + "\r\n";
    }
    if (!audioDone) result.status = 415;
    return result;
}

void StackMediaHandler::mediaUpdate(int callId, const std::string& localSdp, const std::string& remoteSdp, bool first)
{
    // Streams are stopped outside the lock: their threads may be calling in.
    RetiredVideo retired;
    std::lock_guard lock(mutex_);
    auto it = calls_.find(callId);
    if (it == calls_.end() || !it->second.audio) {
        LUM_LOG_ERROR("call %d: media update without an audio line", callId);
        return;
    }
    std::string error;
    const bool hadStream = it->second.audio->stream() != nullptr;
    if (!it->second.audio->update(localSdp, remoteSdp, it->second.lastLocalWasOffer, error)) {
        LUM_LOG_ERROR("call %d: audio not started: %s", callId, error.c_str());
        return;
    }
    if (config_.connectSoundDevice && !hadStream) {
        const int slot = it->second.audio->slot();
        endpoint_.bridge().connect(MediaEndpoint::kSoundSlot, slot);
        endpoint_.bridge().connect(slot, MediaEndpoint::kSoundSlot);
    }
    (void)first;
    updateVideo(callId, it->second, localSdp, remoteSdp, retired);
}

void StackMediaHandler::mediaStop(int callId)
{
    CallMedia released;
    {
        std::lock_guard lock(mutex_);
        auto it = calls_.find(callId);
        if (it == calls_.end()) return;
        released = std::move(it->second);
        calls_.erase(it);
    }
    if (released.audio) released.audio->close();
    {
        RetiredVideo retired;
        for (auto& line : released.video) retire(line, retired);
    }
    for (auto& line : released.video) {
        if (line.rtp) line.rtp->stop();
    }
}

bool StackMediaHandler::requestKeyFrame(int callId)
{
    const auto streams = videoStreams(callId);
    for (const auto& stream : streams) stream->keyFrameAskedByPeer();
    return !streams.empty();
}

int StackMediaHandler::sendDtmf(int callId, const std::string& digits)
{
    auto stream = audioStream(callId);
    if (!stream) return kNoAudio;
    return stream->sendDtmf(digits) ? 0 : 70004;
}

int StackMediaHandler::audioLossRate(int callId)
{
    auto stream = audioStream(callId);
    return stream ? stream->stats().rtp.currentLossPercent : kNoStream;
}

double StackMediaHandler::averageAudioLossRate(int callId)
{
    auto stream = audioStream(callId);
    return stream ? stream->stats().rtp.averageLossPercent : static_cast<double>(kNoStream);
}

int StackMediaHandler::audioSlot(int callId) const
{
    std::lock_guard lock(mutex_);
    auto it = calls_.find(callId);
    return it != calls_.end() && it->second.audio ? it->second.audio->slot() : -1;
}

std::optional<MediaTransportKind> StackMediaHandler::audioTransport(int callId) const
{
    std::lock_guard lock(mutex_);
    auto it = calls_.find(callId);
    if (it == calls_.end() || !it->second.audio) return std::nullopt;
    return it->second.audio->transport();
}

std::vector<MediaTransportKind> StackMediaHandler::videoTransports(int callId) const
{
    std::lock_guard lock(mutex_);
    std::vector<MediaTransportKind> out;
    auto it = calls_.find(callId);
    if (it == calls_.end()) return out;
    for (const auto& line : it->second.video) out.push_back(line.transport);
    return out;
}

std::shared_ptr<AudioStream> StackMediaHandler::audioStream(int callId) const
{
    std::lock_guard lock(mutex_);
    auto it = calls_.find(callId);
    return it != calls_.end() && it->second.audio ? it->second.audio->stream() : nullptr;
}

}  // namespace lumoro::media
