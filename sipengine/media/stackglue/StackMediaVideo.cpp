// The video lines of the stack's calls: one plain H.264 stream per line,
// its window, its camera, and the call-level stream operations.

#include <charconv>

#include "platform/core/Log.h"
#include "sipengine/media/StackMediaHandler.h"
#include "sipengine/stack/SdpText.h"
#include "sipengine/video/CameraCatalog.h"
#include "sipengine/video/VideoPorts.h"
#include "sipengine/video/VideoWindowTable.h"

namespace lumoro::media {
namespace {

std::string h264PayloadType(const stack::SdpMediaLine& line)
{
    for (const auto& pt : line.formats) {
        if (equalsIgnoreCase(line.encodingOf(pt), "H264")) return pt;
    }
    return {};
}

// A payload type number as the SDP writes it; -1 for anything else.
int payloadNumber(const std::string& text)
{
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0 && value <= 127 ? value : -1;
}

bool sends(const std::string& direction) { return direction == "sendrecv" || direction == "sendonly"; }
bool receives(const std::string& direction) { return direction == "sendrecv" || direction == "recvonly"; }

// The window of a receiving line, in the window table: the stream's own when
// it draws in one (the stack then makes none, so one window shows the call),
// else one the stack makes for it. -1: none; the stream still runs, its
// pictures are decoded and nobody draws them.
int openLineWindow(int callId, const video::VideoStreamConfig& config, video::VideoStream& stream,
                   std::shared_ptr<video::StreamWindow>& portWindow)
{
    LUM_LOG_DEBUG("pjsua_vid_channel_update,PJMEDIA_DIR_DECODING, create_vid_win call_med->sub_type=%d", config.subType);
    if (video::VideoPorts::installed()) {
        std::string error;
        portWindow = video::StreamWindow::open(stream, config, error);
        if (!portWindow) {
            LUM_LOG_WARN("call %d: video line %d shows no pictures: %s", callId, config.mediaIndex, error.c_str());
            LUM_LOG_DEBUG("pjsua_vid_channel_update, create video windows failed");
            return -1;
        }
        auto shown = portWindow->window();
        if (!shown) return -1;  // a windowless port: the pictures are decoded, nobody draws them
        const int id = video::VideoWindowTable::shared().add(std::move(shown));
        if (id < 0) LUM_LOG_DEBUG("pjsua_vid_channel_update, create video windows failed");
        return id;
    }
    LUM_LOG_DEBUG("Creating video window: type=stream, cap_id=%d, rend_id=%d, sub_type=%d", -1,
                  video::CameraCatalog::rendererId(), config.subType);
    if (!video::RenderDevice::available()) {
        LUM_LOG_DEBUG("pjsua_vid_channel_update, create video windows failed");
        return -1;
    }
    video::WindowParams params;
    params.title = "Call " + std::to_string(callId) + (config.subType == 2 ? " slides" : " video");
    params.width = config.decodeWidth / 2;
    params.height = config.decodeHeight / 2;
    params.subType = config.subType;
    auto window = video::RenderDevice::create(params);
    const int id = video::VideoWindowTable::shared().add(window);
    if (id < 0) {
        LUM_LOG_DEBUG("pjsua_vid_channel_update, create video windows failed");
        return -1;
    }
    stream.setRenderer(std::move(window));
    return id;
}

}  // namespace

void StackMediaHandler::setVideoParams(const VideoCodecParams& main, const VideoCodecParams& slides)
{
    std::lock_guard lock(mutex_);
    config_.mainVideo = main;
    config_.slidesVideo = slides;
}

void StackMediaHandler::RetiredVideo::finish()
{
    for (auto& window : windows) window.reset();
    windows.clear();
    for (auto& [window, token] : captures) {
        window->tee().removeDestination(token);
        LUM_LOG_INFO("camera %d: a stream left its capture port's tee", window->cameraId());
        video::CaptureWindows::shared().release(window);
    }
    captures.clear();
    for (auto& stream : streams) stream->stop();
    streams.clear();
}

void StackMediaHandler::retire(VideoLine& line, RetiredVideo& retired)
{
    if (line.streamWindow) retired.windows.push_back(std::move(line.streamWindow));
    line.streamWindow.reset();
    if (line.captureWindow) retired.captures.emplace_back(std::move(line.captureWindow), line.teeToken);
    line.captureWindow.reset();
    line.teeToken = 0;
    if (line.stream) retired.streams.push_back(std::move(line.stream));
    line.stream.reset();
    line.applied.clear();
    if (line.windowId >= 0) video::VideoWindowTable::shared().remove(line.windowId);
    line.windowId = -1;
}

void StackMediaHandler::updateVideo(int callId, CallMedia& media, const std::string& localSdp,
                                    const std::string& remoteSdp,
                                    RetiredVideo& retired)
{
    const auto local = stack::SdpText::parse(localSdp);
    const auto remote = stack::SdpText::parse(remoteSdp);
    size_t videoIndex = 0;
    int marked = 0;
    for (size_t i = 0; i < local.media.size() && i < remote.media.size(); ++i) {
        const auto& ours = local.media[i];
        const auto& theirs = remote.media[i];
        if (ours.type != "video") continue;
        if (videoIndex >= media.video.size()) break;
        VideoLine& line = media.video[videoIndex++];
        line.mediaIndex = int(i);
        const int receivePt = payloadNumber(h264PayloadType(ours)), sendPt = payloadNumber(h264PayloadType(theirs));
        const std::string direction = ours.direction();
        const std::string peerDirection = theirs.direction();
        const bool send = sends(direction) && receives(peerDirection);
        const bool receive = receives(direction) && sends(peerDirection);
        line.hasDirection = send || receive;
        if (ours.port == 0 || theirs.port == 0 || receivePt < 0 || sendPt < 0 || line.disabled) {
            line.subType = 0;
            retire(line, retired);
            continue;
        }
        // Lines whose stream could be taken from the SDP are marked by order.
        ++marked;
        line.subType = marked <= 2 ? marked : 0;
        if (marked == 1) LUM_LOG_DEBUG("set first video to main");
        if (marked == 2) LUM_LOG_DEBUG("set second video to slides");
        const NetAddress peer{theirs.connectionAddress.empty() ? remote.connectionAddress : theirs.connectionAddress,
                              uint16_t(theirs.port)};
        const std::string key = peer.text() + "/" + std::to_string(receivePt) + "/" + std::to_string(sendPt) + "/" +
                                std::to_string(send) +
                                std::to_string(receive) + "/" + std::to_string(line.captureDevice);
        if (line.stream && line.applied == key) continue;
        retire(line, retired);
        if (!send && !receive) continue;
        const VideoCodecParams& sent = line.subType == 2 ? config_.slidesVideo : config_.mainVideo;
        video::VideoStreamConfig config;
        config.callId = callId;
        config.mediaIndex = int(i);
        config.subType = line.subType;
        config.payloadType = uint8_t(receivePt);
        config.sendPayloadType = uint8_t(sendPt);
        config.send = send;
        config.receive = receive;
        // The slides line encodes at the main picture's size.
        config.encoder.width = config_.mainVideo.width;
        config.encoder.height = config_.mainVideo.height;
        config.encoder.bitRate = sent.bitRate;
        config.encoder.frameRate = sent.fps;
        config.decodeWidth = sent.width;
        config.decodeHeight = sent.height;
        config.spropParameterSets = theirs.formatParameter(h264PayloadType(theirs), "sprop-parameter-sets");
        startVideoLine(callId, line, key, config, peer);
    }
}

void StackMediaHandler::startVideoLine(int callId, VideoLine& line, const std::string& key,
                                       const video::VideoStreamConfig& config, const NetAddress& remote)
{
    line.rtp->setRemote(remote, {remote.host, uint16_t(remote.port + 1)});
    std::string error;
    auto stream = video::VideoStream::create(config, line.rtp, error);
    if (!stream) {
        LUM_LOG_ERROR("call %d: video stream of line %d not made: %s", callId, config.mediaIndex, error.c_str());
        return;
    }
    const int mediaIndex = config.mediaIndex;
    if (config_.requestPeerKeyFrame) {
        auto request = config_.requestPeerKeyFrame;
        stream->setKeyFrameRequester([request, callId] { request(callId); });
    }
    if (config_.onVideoEvent) {
        auto handler = config_.onVideoEvent;
        stream->setEventHandler([handler, callId, mediaIndex](const video::DecoderEvent& e) { handler(callId, mediaIndex, e); });
    }
    line.rtp->start();
    stream->start();
    if (config.receive && config_.videoWindows)
        line.windowId = openLineWindow(callId, config, *stream, line.streamWindow);
    if (config.send) {
        const int camera = line.captureDevice >= 0 ? line.captureDevice : video::CameraCatalog::defaultCamera();
        if (!attachCamera(callId, line, *stream, camera, error))
            LUM_LOG_WARN("call %d: video line %d sends nothing: %s", callId, mediaIndex,
                         camera < 0 ? "no camera" : error.c_str());
        if (!config_.autoTransmitVideo) stream->pauseSending(true);
    }
    line.stream = std::move(stream);
    line.applied = key;
}

bool StackMediaHandler::attachCamera(int callId, VideoLine& line, video::VideoStream& stream, int camera,
                                     std::string& error)
{
    if (camera < 0) return false;
    const auto& settings = stream.codec().encoder().settings();
    const video::VideoStreamConfig& config = stream.config();
    video::CaptureFormat format{config.encoder.width, config.encoder.height, config.encoder.frameRate};
    if (settings.width > 0) format = {settings.width, settings.height, settings.frameRate};
    if (!video::VideoPorts::installed()) {
        auto port = video::CapturePort::forCamera(camera, format, error);
        if (port) stream.attachCapture(port);
        return port != nullptr;
    }
    LUM_LOG_DEBUG("pjsua_vid_channel_update,PJMEDIA_DIR_ENCODING, create_vid_win call_med->sub_type=%d", config.subType);
    auto window = video::CaptureWindows::shared().acquire(camera, format, config.subType, error);
    if (!window) return false;
    std::weak_ptr<video::VideoStream> weak = stream.weak_from_this();
    const int token = window->tee().addDestination([weak](const video::VideoFrame& frame) {
        if (auto self = weak.lock()) self->sendPicture(frame);
    });
    if (token == 0) {
        video::CaptureWindows::shared().release(window);
        error = "the camera's tee has no room for another stream";
        return false;
    }
    LUM_LOG_INFO("call %d video line %d: the stream joined camera %d's capture port tee", callId, config.mediaIndex,
                 camera);
    if (line.captureWindow) {
        line.captureWindow->tee().removeDestination(line.teeToken);
        video::CaptureWindows::shared().release(line.captureWindow);
    }
    line.captureWindow = std::move(window);
    line.teeToken = token;
    return true;
}

void StackMediaHandler::describeMedia(int callId, std::vector<stack::MediaLineInfo>& lines)
{
    std::lock_guard lock(mutex_);
    auto it = calls_.find(callId);
    if (it == calls_.end()) return;
    size_t videoIndex = 0;
    for (auto& info : lines) {
        if (info.type != "video" || videoIndex >= it->second.video.size()) continue;
        const VideoLine& line = it->second.video[videoIndex++];
        info.windowId = line.windowId;
        const bool capturing = line.stream && line.stream->capture();
        info.captureDevice = line.captureWindow ? line.captureWindow->cameraId()
                             : capturing       ? line.stream->capture()->camera().id
                                               : -3;
    }
}

const StackMediaHandler::VideoLine* StackMediaHandler::lineFor(const CallMedia& media, int mediaIndex) const
{
    for (const auto& line : media.video) {
        if (mediaIndex < 0 || line.mediaIndex == mediaIndex) return &line;
    }
    return nullptr;
}

int StackMediaHandler::videoStreamOperation(int callId, stack::VideoStreamOp op, const stack::VideoStreamParam& param)
{
    constexpr int kInvalidArgument = 70004, kInvalidOperation = 70013;
    std::shared_ptr<video::VideoStream> stream;
    RetiredVideo retired;
    {
        std::lock_guard lock(mutex_);
        auto it = calls_.find(callId);
        if (it == calls_.end()) return kInvalidOperation;
        CallMedia& media = it->second;
        if (op == stack::VideoStreamOp::Add || op == stack::VideoStreamOp::AddSlides) {
            media.pendingCaptureDevice = param.captureDevice;
            return 0;
        }
        auto* line = const_cast<VideoLine*>(lineFor(media, param.mediaIndex));
        if (!line) return kInvalidArgument;
        switch (op) {
        case stack::VideoStreamOp::Remove:
            line->disabled = true;
            retire(*line, retired);
            break;
        case stack::VideoStreamOp::ChangeDirection: line->direction = param.direction; break;
        case stack::VideoStreamOp::ChangeCaptureDevice: {
            line->captureDevice = param.captureDevice;
            stream = line->stream;
            if (!stream || !stream->config().send) break;
            const int camera = param.captureDevice >= 0 ? param.captureDevice : video::CameraCatalog::defaultCamera();
            std::string error;
            if (!attachCamera(callId, *line, *stream, camera, error)) {
                LUM_LOG_WARN("call %d: camera %d not opened: %s", callId, camera, error.c_str());
                return kInvalidArgument;
            }
            break;
        }
        default: stream = line->stream; break;
        }
    }
    retired.finish();
    switch (op) {
    case stack::VideoStreamOp::StartTransmit:
    case stack::VideoStreamOp::StopTransmit:
        if (!stream) return kInvalidOperation;
        stream->pauseSending(op == stack::VideoStreamOp::StopTransmit);
        return 0;
    case stack::VideoStreamOp::SendKeyFrame:
        if (!stream) return kInvalidOperation;
        stream->sendKeyFrame();
        return 0;
    default: return 0;
    }
}

std::shared_ptr<video::VideoStream> StackMediaHandler::videoStream(int callId) const
{
    std::lock_guard lock(mutex_);
    auto it = calls_.find(callId);
    if (it == calls_.end() || it->second.video.empty()) return nullptr;
    const VideoLine* chosen = nullptr;
    for (const auto& line : it->second.video) {
        if (line.hasDirection) {
            chosen = &line;
            break;
        }
    }
    if (!chosen) chosen = &it->second.video.front();
    return chosen->stream;
}

std::vector<std::shared_ptr<video::VideoStream>> StackMediaHandler::videoStreams(int callId) const
{
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<video::VideoStream>> out;
    auto it = calls_.find(callId);
    if (it == calls_.end()) return out;
    for (const auto& line : it->second.video) {
        if (line.stream) out.push_back(line.stream);
    }
    return out;
}

}  // namespace lumoro::media
