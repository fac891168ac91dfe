#include "videoengine/VideoEngineApi.h"

#include "sipengine/video/H264Codec.h"
#include "videoengine/ConferenceStream.h"
#include "videoengine/LocalPictureShaping.h"
#include "videoengine/Status.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

constexpr int kMostCameras = 9;

}  // namespace

int pjmedia_vid_get_primary_call_id()
{
    const auto primary = StreamGroup::shared().primary();
    return primary ? primary->callId() : -1;
}

int pjmedia_vid_get_primary_vid_count()
{
    const auto primary = StreamGroup::shared().primary();
    const int count = primary ? int(primary->fields().pictureCount) : 0;
    vtrace(3, "pjmedia_vid_get_primary_vid_count, count: %d", count);
    return count;
}

int pjmedia_vid_stream_get_is_primary(const ConferenceStream* stream) { return stream && stream->isPrimary() ? 1 : 0; }

void pjmedia_vid_set_primary_change_callback(EngineSettings::PrimaryChange callback)
{
    EngineSettings::shared().setPrimaryChange(std::move(callback));
}

ConferenceStream* pjmedia_vid_set_is_conf(ConferenceStream*, int isConf)
{
    vtrace(3, "pjmedia_vid_set_is_conf, is_conf: %d", isConf);
    const auto primary = StreamGroup::shared().primary();
    if (primary) primary->fields().isConf = isConf;
    return primary.get();
}

void pjmedia_vid_set_is_mcu(int flag) { EngineSettings::shared().isMcu = flag; }

int pjmedia_vid_stream_set_is_lumoro(int flag)
{
    EngineSettings::shared().isLumoro = flag;
    return kSuccess;
}

int pjmedia_vid_stream_set_is_downstream(ConferenceStream* stream, int mode)
{
    if (!stream) return kSuccess;
    vtrace(3, "pjmedia_vid_stream_set_is_downstream, mode: %d", mode);
    stream->fields().isDownstream = mode;
    return kSuccess;
}

int pjmedia_vid_set_audio_only_stream(ConferenceStream* stream, int flag)
{
    vtrace(3, "pjmedia_vid_set_audio_only_stream, enable: %d", flag);
    if (stream) stream->fields().sendBlack = flag;
    return kSuccess;
}

int pjmedia_vid_stream_pause_send_vid(ConferenceStream* stream, int flag)
{
    vtrace(3, "pjmedia_vid_stream_pause_send_vid, enter");
    if (!stream) return kSuccess;
    stream->pauseSending(flag != 0);
    if (!flag) vtrace(3, "pjmedia_vid_stream_pause_send_vid, release frame_index");
    return kSuccess;
}

int pjmedia_vid_stream_send_keyframe(ConferenceStream* stream)
{
    if (!stream) return kInvalidArgument;
    if (!stream->config().send || stream->sendingPaused()) return kInvalidOperation;
    stream->sendKeyFrame();
    return kSuccess;
}

int pjmedia_vid_set_encode_size(ConferenceStream* stream, int mode)
{
    if (!stream) return kInvalidArgument;
    vtrace(3, "pjmedia_vid_set_encode_size, size: %d", mode);
    if (stream->fields().encodeSizeMode.exchange(mode) != mode) stream->sendKeyFrame();
    return kSuccess;
}

int pjmedia_vid_stream_enable_anti_packet_loss(ConferenceStream* stream)
{
    if (!stream) return kInvalidArgument;
    stream->fields().antiPacketLoss = 1;
    return kSuccess;
}

int pjmedia_vid_stream_get_remote_frame_index(ConferenceStream* stream, int* index)
{
    if (!stream || !index) return kInvalidArgument;
    const int taken = stream->remoteFrames().take();
    if (taken < 0) return kNotFound;
    *index = taken;
    return kSuccess;
}

void pjmedia_vid_stream_release_remote_frame_index(ConferenceStream* stream, int index)
{
    if (stream) stream->remoteFrames().release(index);
}

int pjmedia_vid_set_hw_encoder_callback(std::function<void(unsigned, unsigned)> init,
                                        std::function<int(const uint8_t*, unsigned, unsigned, unsigned)> encode,
                                        std::function<void()> close)
{
    vtrace(3, "pjmedia_vid_set_hw_encoder_callback, 1: %d, 2: %d, 3: %d", init ? 1 : 0, encode ? 1 : 0, close ? 1 : 0);
    EngineSettings::shared().setEncoderHooks(std::move(init), std::move(encode), std::move(close));
    return kSuccess;
}

int pjmedia_vid_set_hw_encoder_callback2(std::function<void(unsigned)> bitrateMode)
{
    vtrace(3, "pjmedia_vid_set_hw_encoder_callback2, 1: %d", bitrateMode ? 1 : 0);
    EngineSettings::shared().setBitrateHook(std::move(bitrateMode));
    return kSuccess;
}

void pjmedia_vid_set_hw_decoder_callback(std::function<void(int, int, const uint8_t*, int, const uint8_t*)> init,
                                         std::function<void(int, const uint8_t*, int, uint8_t*, size_t*)> decode,
                                         std::function<void(int)> close)
{
    vtrace(3, "pjmedia_vid_set_hw_decoder_callback, 1: %d, 2: %d, 3: %d", init ? 1 : 0, decode ? 1 : 0,
           close ? 1 : 0);
    video::setHardwareDecoderHooks({std::move(init), std::move(decode), std::move(close)});
}

int pjmedia_vid_set_encoded_buffer(const uint8_t* data, size_t size)
{
    const auto primary = StreamGroup::shared().primary();
    if (!primary || !data) return kSuccess;
    if (primary->putEncodedBuffer(data, size) != kSuccess) return kSuccess;
    if (auto hook = EngineSettings::shared().encodedDataHook()) hook(data, int32_t(size));
    return kSuccess;
}

int pjmedia_vid_stream_reg_enc_data_cb(ConferenceStream* stream, EngineSettings::EncodedDataHook hook)
{
    vtrace(3, "pjmedia_vid_stream_reg_enc_data_cb");
    EngineSettings::shared().setEncodedDataHook(hook);
    if (stream) stream->setCodecHooks(std::move(hook), {}, true, false);
    return kSuccess;
}

int pjmedia_vid_stream_reg_dec_data_cb(ConferenceStream* stream, EngineSettings::EncodedDataHook hook)
{
    vtrace(3, "pjmedia_vid_stream_reg_dec_data_cb");
    if (stream) stream->setCodecHooks({}, std::move(hook), false, true);
    return kSuccess;
}

void pjmedia_vid_set_capture_frame_call_back(EngineSettings::CaptureHook hook)
{
    vtrace(3, "pjmedia_vid_set_capture_frame_call_back, callback: %d", hook ? 1 : 0);
    EngineSettings::shared().setCaptureHook(std::move(hook));
}

void pjmedia_vid_enable_app_encoding(int enabled)
{
    vtrace(3, "pjmedia_vid_enable_app_encoding, enabled: %d", enabled);
    EngineSettings::shared().appLayerEncodeEnabled = enabled;
}

void pjmedia_vid_enable_app_decoding(int enabled)
{
    vtrace(3, "pjmedia_vid_enable_app_decoding, enabled: %d", enabled);
    EngineSettings::shared().appLayerDecodeEnabled = enabled;
}

void pjmedia_vid_set_app_encoding_format(int format)
{
    vtrace(3, "pjmedia_vid_set_app_encoding_format, format: %d", format);
    EngineSettings::shared().appLayerEncodeFormat = format;
}

int lumoro_pause_video(int flag)
{
    vtrace(3, "lumoro_pause_video, flag: %d", flag);
    EngineSettings::shared().pauseVideo = flag;
    return kSuccess;
}

int lumoro_set_camera_rotation(int degrees)
{
    vtrace(3, "lumoro_set_camera_rotation, degree: %d", degrees);
    if (!isQuarterTurn(degrees)) {
        vtrace(2, "lumoro_set_camera_rotation, refused: %d is not 0, 90, 180 or 270", degrees);
        return kSuccess;
    }
    EngineSettings::shared().cameraRotation = degrees;
    return kSuccess;
}

void pjmedia_vid_set_rtsp_count(int count)
{
    vtrace(3, "pjmedia_vid_set_rtsp_count, count: %d", count);
    EngineSettings::shared().rtspCameraCount = count >= 0 && count <= kMostCameras ? count : kMostCameras;
}

int pjmedia_vid_stream_set_stream_user(const std::string& text)
{
    if (text.empty() || text.size() > 11) return kSuccess;
    vtrace(3, "pjmedia_vid_stream_set_stream_user, text: %s", text.c_str());
    EngineSettings::shared().setUser(text);
    vtrace(3, "pjmedia_vid_stream_set_stream_user, text: 1,1: %s", text.c_str());
    return kSuccess;
}

int pjmedia_vid_stream_set_video_label(ConferenceStream* stream, const std::string& text)
{
    if (text.empty() || text.size() > 200) return kSuccess;
    vtrace(3, "pjmedia_vid_stream_set_video_label, mode: %s", text.c_str());
    if (stream) return kSuccess;
    EngineSettings::shared().setLabel(text);
    vtrace(3, "pjmedia_vid_stream_set_video_label, mode: 1,1: %s", EngineSettings::shared().label().c_str());
    return kSuccess;
}

void pjmedia_vid_stream_set_customer_data_callback(ConferenceStream*, EngineSettings::DataCallback callback)
{
    vtrace(3, "pjmedia_vid_stream_set_customer_data_callback");
    EngineSettings::shared().setDataCallback(std::move(callback));
}

int pjmedia_vid_stream_set_keyframe_status_callback(ConferenceStream* stream,
                                                    EngineSettings::KeyFrameStatusCallback callback, int callId)
{
    EngineSettings::shared().setKeyFrameStatusCallback(std::move(callback));
    if (stream) stream->setCallId(callId);
    return kSuccess;
}

void pjmedia_vid_stream_initial_skip_frames(int count) { EngineSettings::shared().skipFrameCount = count; }
void pjmedia_vid_stream_plc_wait_time(int microseconds) { EngineSettings::shared().plcWaitTime = microseconds; }
void pjmedia_vid_stream_set_get_from_loopback(int flag) { EngineSettings::shared().getFromLoopback = flag; }

int pjmedia_vid_stream_set_fec_package_interval(ConferenceStream*, int) { return kSuccess; }

}  // namespace lumoro::videoengine
