#include "videoengine/VideoEngine.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "sipengine/engine/CallVideo.h"
#include "sipengine/engine/CameraViewer.h"
#include "videoengine/CaptureSettings.h"
#include "videoengine/ColorBoxes.h"
#include "videoengine/ComposedPicture.h"
#include "videoengine/ConferenceStream.h"
#include "videoengine/DesktopShare.h"
#include "videoengine/InCallData.h"
#include "videoengine/LayoutControl.h"
#include "videoengine/LayoutState.h"
#include "videoengine/OfferedWindow.h"
#include "videoengine/PictureSwitches.h"
#include "videoengine/SessionControl.h"
#include "videoengine/SpeakerControl.h"
#include "videoengine/ForwardedCamera.h"
#include "videoengine/CameraMosaicQueue.h"
#include "videoengine/Status.h"
#include "videoengine/VideoCodecManager.h"
#include "videoengine/VideoEngineApi.h"
#include "EngineVideoPorts.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {

VideoEngine& VideoEngine::shared()
{
    static VideoEngine* engine = new VideoEngine();  // the SIP engine may call it until the process ends
    return *engine;
}

void VideoEngine::install()
{
    video::VideoStream::setFactory(
        [](const video::VideoStreamConfig& config, std::shared_ptr<media::RtpSession> rtp, std::string& error) {
            return std::shared_ptr<video::VideoStream>(ConferenceStream::create(config, std::move(rtp), error));
        });
    video::VideoPorts::install(&EngineVideoPorts::shared());
    engine_set_video_engine(this);
    engine_set_stream_operations(this);
    // The camera preview keeps tile 0 of its grid for the local camera while
    // a call's video shows it, and tells which of them the call shows.
    ViewerVideoEngineLink viewer;
    viewer.usesLocalCamera = [](int) { return pjmedia_vid_get_use_local_camera() != 0; };
    viewer.displayLocalCameraOnly = [](int value) { pjmedia_vid_display_local_camera_only(value); };
    set_onvif_viewer_video_engine(std::move(viewer));
}

void VideoEngine::uninstall()
{
    set_onvif_viewer_video_engine({});
    engine_set_stream_operations(nullptr);
    engine_set_video_engine(nullptr);
    video::VideoPorts::install(nullptr);
    video::VideoStream::setFactory(nullptr);
}

void VideoEngine::showWindow(VideoWindowFactory* factory) { EngineVideoPorts::shared().setWindowFactory(factory); }

void VideoEngine::useBridge(video::HardwareEncodingBridge& bridge)
{
    bridge.setSink(this);
    const auto hooks = bridge.hooks();
    pjmedia_vid_set_hw_encoder_callback(hooks.init, hooks.encode, hooks.destroy);
    pjmedia_vid_set_hw_encoder_callback2(hooks.bitrateMode);
    EngineSettings::shared().setKeyFrameHook(hooks.keyFrame);
}

ConferenceStream* VideoEngine::conference(video::VideoStream* stream) { return dynamic_cast<ConferenceStream*>(stream); }

void VideoEngine::setPauseSending(bool pause) { lumoro_pause_video(pause ? 1 : 0); }
void VideoEngine::setLayoutMode(int mode) { pjmedia_vid_set_display_layout_mode(mode); }
void VideoEngine::setHost(bool host) { LayoutState::shared().isMeetingHost = host ? 1 : 0; }
void VideoEngine::setMcuCall(bool mcu) { pjmedia_vid_set_is_mcu(mcu ? 1 : 0); }
void VideoEngine::setRtspCameraCount(int count) { pjmedia_vid_set_rtsp_count(count); }

void VideoEngine::setLocalUser(const std::string& user)
{
    pjmedia_vid_stream_set_stream_user(user);
    pjmedia_vid_stream_set_video_label(nullptr, user);
}

int VideoEngine::primaryCallId() { return pjmedia_vid_get_primary_call_id(); }

void VideoEngine::switchToActiveTalker()
{
    // The talker ranking calls setActiveTalker on the talking call's stream; here the sizes follow.
    pjmedia_vid_refresh_use_size();
}

void VideoEngine::refreshConferenceVideo()
{
    send_notification_of_vid_count();
    pjmedia_vid_refresh_use_size();
    pjmedia_vid_stream_update_video_label();
}

DisplayBuffer VideoEngine::displayBuffer() { return ComposedPicture::shared().bgra(); }

void VideoEngine::setColorBoxes(const DrawBoxParam* boxes, int count)
{
    std::vector<ColorBoxRecord> records;
    for (int i = 0; boxes && i < std::min(count, kColorBoxSlots); ++i)
        records.push_back({boxes[i].x, boxes[i].y, boxes[i].width, boxes[i].height, boxes[i].colour});
    pjmedia_vid_set_draw_color_box(records.data(), boxes ? int(records.size()) : 0);
}

int VideoEngine::setActiveTalker(video::VideoStream& stream, int talker)
{
    return pjmedia_vid_set_active_talker(conference(&stream), talker);
}

int VideoEngine::setFollowActiveTalker(video::VideoStream& stream, int on)
{
    return pjmedia_vid_set_enabled_follow_active_talker(conference(&stream), on);
}

int VideoEngine::fixSpeakerScreen(video::VideoStream& stream, int index)
{
    return pjmedia_vid_fix_speaker_screen(conference(&stream), index);
}

int VideoEngine::getSpeakerScreenIndex(video::VideoStream& stream, int* index)
{
    return pjmedia_vid_get_speaker_screen_index(conference(&stream), index);
}

void VideoEngine::setDisplayLayoutMode(int mode) { pjmedia_vid_set_display_layout_mode(mode); }

int VideoEngine::startDs(video::VideoStream& stream) { return pjmedia_vid_stream_start_ds(conference(&stream)); }

int VideoEngine::stopDs(video::VideoStream& stream) { return pjmedia_vid_stream_stop_ds(conference(&stream)); }

int VideoEngine::setDsImage(video::VideoStream& stream, int format, const uint8_t* pixels, int bytesPerRow, int width,
                            int height)
{
    return pjmedia_vid_stream_set_ds_image(conference(&stream), format, pixels, bytesPerRow, width, height);
}

void VideoEngine::setDesktopShareStarted(bool started)
{
    if (started) lumoro_start_ds();
    else lumoro_stop_ds();
}

void VideoEngine::setDesktopShareImage(const void* picture) { lumoro_set_ds_image(picture); }
void VideoEngine::setCameraRotation(int degrees) { lumoro_set_camera_rotation(degrees); }
void VideoEngine::setPeerIsLumoro(bool lumoro) { pjmedia_vid_stream_set_is_lumoro(lumoro ? 1 : 0); }

namespace {

// "<name>/<payload type>" as the codec manager's codec information.
VidCodecInfo codecInfoOf(const std::string& codecId)
{
    VidCodecInfo info;
    const size_t slash = codecId.find('/');
    info.encodingName = codecId.substr(0, slash);
    if (slash != std::string::npos) info.payloadType = unsigned(std::strtoul(codecId.c_str() + slash + 1, nullptr, 10));
    return info;
}

}  // namespace

int VideoEngine::setCodecDefaults(const std::string& codecId, const H264Params& params, int selector)
{
    VidCodecParam param;
    param.encodeWidth = params.encWidth, param.encodeHeight = params.encHeight, param.encodeFps = params.encFps;
    param.decodeWidth = params.decWidth, param.decodeHeight = params.decHeight;
    param.avgBps = params.avgBps, param.maxBps = params.maxBps;
    param.profileLevelId = params.profileLevelId;
    param.packetizationMode = params.packetizationMode;
    const VidCodecInfo info = codecInfoOf(codecId);
    return pjmedia_vid_codec_mgr_set_default_param(nullptr, &info, &param, selector);
}

bool VideoEngine::codecDefaults(const std::string& codecId, int selector, H264Params& params)
{
    VidCodecParam param;
    const VidCodecInfo info = codecInfoOf(codecId);
    if (pjmedia_vid_codec_mgr_get_default_param_2(nullptr, &info, &param, selector) != 0) return false;
    params.encWidth = param.encodeWidth, params.encHeight = param.encodeHeight, params.encFps = param.encodeFps;
    params.decWidth = param.decodeWidth, params.decHeight = param.decodeHeight;
    params.avgBps = param.avgBps, params.maxBps = param.maxBps;
    params.profileLevelId = param.profileLevelId;
    params.packetizationMode = param.packetizationMode;
    return true;
}

int VideoEngine::startRemoteFrame(video::VideoStream& stream)
{
    ConferenceStream* conf = conference(&stream);
    return conf ? pjmedia_vid_stream_start_remote_frame(conf) : StreamOperations::startRemoteFrame(stream);
}

int VideoEngine::stopRemoteFrame(video::VideoStream& stream)
{
    ConferenceStream* conf = conference(&stream);
    return conf ? pjmedia_vid_stream_stop_remote_frame(conf) : StreamOperations::stopRemoteFrame(stream);
}

int VideoEngine::putEncodedFrame(video::VideoStream& stream, const uint8_t* frame, int length)
{
    ConferenceStream* conf = conference(&stream);
    // Only a forwarding stream assembles a camera's units; any other sends the frame as it is.
    if (!conf || !conf->fields().forwarding) return StreamOperations::putEncodedFrame(stream, frame, length);
    if (!frame || length <= 0) {
        vtrace(3, "pjmedia_vid_stream_put_encoded_frame_2, empty unit refused");
        return kInvalidArgument;
    }
    return pjmedia_vid_stream_put_encoded_frame_2(conf, frame, size_t(length));
}

int VideoEngine::putCameraPicture(video::VideoStream& stream, const uint8_t* picture, int length)
{
    ConferenceStream* conf = conference(&stream);
    if (!conf) return StreamOperations::putCameraPicture(stream, picture, length);
    if (!picture || length <= 0) {
        vtrace(3, "pjmedia_vid_stream_put_encoded_frame_4, empty picture refused");
        return kInvalidArgument;
    }
    // Any size: the camera mosaic scales it into its tile.
    return pjmedia_vid_stream_put_encoded_frame_4(conf, picture, size_t(length));
}

void VideoEngine::putEncodedFrame(const uint8_t* bytes, size_t length) { pjmedia_vid_set_encoded_buffer(bytes, length); }

int VideoEngine::isPrimary(video::VideoStream& stream) { return pjmedia_vid_stream_get_is_primary(conference(&stream)); }

int VideoEngine::setCustomerDataCallback(video::VideoStream& stream, DataCallback callback)
{
    pjmedia_vid_stream_set_customer_data_callback(conference(&stream), std::move(callback));
    return 0;
}

int VideoEngine::sendReqStreamInfo(video::VideoStream& stream)
{
    if (auto* s = conference(&stream)) pjmedia_vid_send_req_stream_info(*s);
    return 0;
}

int VideoEngine::sendReqShowStream(video::VideoStream& stream, int index, int primary)
{
    if (auto* s = conference(&stream)) pjmedia_vid_send_req_show_stream(*s, index, primary);
    return 0;
}

int VideoEngine::sendUserCustomDataFrame(video::VideoStream& stream, const video::CustomerDataFrame& frame)
{
    return pjmedia_vid_stream_send_customer_data(conference(&stream), frame);
}

int VideoEngine::setIsDownstream(video::VideoStream& stream, int on)
{
    return pjmedia_vid_stream_set_is_downstream(conference(&stream), on);
}

int VideoEngine::setEncodeSize(video::VideoStream& stream, int size)
{
    auto* s = conference(&stream);
    return s ? pjmedia_vid_set_encode_size(s, size) : 0;
}

int VideoEngine::sendExistingParticipantInfo(video::VideoStream& stream)
{
    if (auto* s = conference(&stream)) pjmedia_vid_send_existing_participant_info(*s);
    return 0;
}

void VideoEngine::sendSwitchUpstreamRequest(video::VideoStream& stream, const std::string& participant)
{
    if (auto* s = conference(&stream)) pjmedia_vid_send_switch_upstream_request(*s, participant);
}

int VideoEngine::setVideoLabel(video::VideoStream* stream, const std::string& label)
{
    return pjmedia_vid_stream_set_video_label(conference(stream), label);
}

void VideoEngine::sendCallActionCommand(video::VideoStream& stream, int action, int parameter, const std::string& target)
{
    if (auto* s = conference(&stream)) pjmedia_vid_send_call_action_command(*s, action, parameter, target);
}

void VideoEngine::setIsConf(video::VideoStream& stream, int on) { pjmedia_vid_set_is_conf(conference(&stream), on); }

int VideoEngine::pauseSendVid(video::VideoStream& stream, int pause)
{
    if (auto* s = conference(&stream)) return pjmedia_vid_stream_pause_send_vid(s, pause);
    return StreamOperations::pauseSendVid(stream, pause);
}

int VideoEngine::setKeyframeStatusCallback(video::VideoStream* stream, KeyFrameStatusCallback callback, int callId)
{
    return pjmedia_vid_stream_set_keyframe_status_callback(conference(stream), std::move(callback), callId);
}

void VideoEngine::sendPresenterRequest(video::VideoStream& stream, int isPresenter, int value2)
{
    if (auto* s = conference(&stream)) pjmedia_vid_send_presenter_request(*s, isPresenter, value2 ? value2 : 97);
}

int VideoEngine::setAudioOnlyStream(video::VideoStream& stream, int on)
{
    return pjmedia_vid_set_audio_only_stream(conference(&stream), on);
}

int VideoEngine::setRtspCount(video::VideoStream* stream, int count)
{
    if (!stream) pjmedia_vid_set_rtsp_count(count);
    else if (auto* s = conference(stream)) s->fields().rtspCount = count;
    return 0;
}

int VideoEngine::regEncDataCb(video::VideoStream& stream, FrameHook hook)
{
    if (auto* s = conference(&stream)) return pjmedia_vid_stream_reg_enc_data_cb(s, std::move(hook));
    return StreamOperations::regEncDataCb(stream, std::move(hook));
}

int VideoEngine::regDecDataCb(video::VideoStream& stream, FrameHook hook)
{
    if (auto* s = conference(&stream)) return pjmedia_vid_stream_reg_dec_data_cb(s, std::move(hook));
    return StreamOperations::regDecDataCb(stream, std::move(hook));
}

}  // namespace lumoro::videoengine
