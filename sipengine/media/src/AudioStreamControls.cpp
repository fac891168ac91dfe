#include "sipengine/media/AudioStreamControls.h"

#include <atomic>
#include <mutex>

#include "platform/core/Log.h"
#include "sipengine/media/AudioStream.h"
#include "sipengine/media/MediaPort.h"
#include "sipengine/media/Status.h"

namespace lumoro::media {
namespace {

using plat::log::Level;

std::atomic<float> gAgcLevel{2000.0f};
std::atomic<int> gEnableAudioPlc{1};
std::atomic<int> gAudioUseRtsp{0};
std::atomic<double> gLastCallLoss{0.0};
std::mutex gHooksMutex;
AudioDataHook gCaptureHook;
AudioDataHook gPlaybackHook;
PcmProcessHook gProcessHook;
// The stream application audio goes to when the caller names none; nothing
// sets it, so such calls send nothing.
AudioStream* gRecordStream = nullptr;

}  // namespace

int speex_aec_set_agc_level(unsigned level)
{
    LUM_LOG_RAW(Level::Debug, "speex_aec_set_agc_level, level: %d", static_cast<int>(level));
    gAgcLevel = static_cast<float>(level);
    return 0;
}

float speexEcAgcLevel() { return gAgcLevel; }

void pjmedia_stream_set_conf_noise_cutoff(unsigned enable)
{
    LUM_LOG_RAW(Level::Debug, "pjmedia_stream_set_conf_noise_cutoff, enable: %d", static_cast<int>(enable));
}

void pjmedia_stream_set_conf_ave_interval(unsigned interval)
{
    LUM_LOG_RAW(Level::Debug, "pjmedia_stream_set_conf_ave_interval, interval: %d", static_cast<int>(interval));
}

int pjmedia_stream_get_conf_port_type() { return 0; }

void pjmedia_stream_conf_send_to_secondary_stream() {}

int pjmedia_port_get_snd_frame(MediaPort* port, AudioFrame* frame)
{
    if (!port || !frame) return kInvalidArgument;
    if (port->hasSoundFrame()) return port->getSoundFrame(*frame);
    LUM_LOG_RAW(Level::Debug, "pjmedia_port_get_snd_frame, is Null");
    frame->type = FrameType::None;
    return kInvalidOperation;
}

int pjmedia_stream_switch_rtsp_audio(AudioStream* stream, int switchValue)
{
    LUM_LOG_RAW(Level::Debug, "pjmedia_stream_switch_rtsp_audio, switch: %d", switchValue);
    if (!stream) {
        LUM_LOG_RAW(Level::Debug, "pjmedia_stream_switch_rtsp_audio, not stream");
        return 0;
    }
    // Whatever is asked, audio from cameras stays off: no camera codec feeds streams.
    gAudioUseRtsp = 0;
    return 0;
}

int pjmedia_stream_put_encoded_frame_2(AudioStream* stream, const uint8_t*, size_t)
{
    if (gAudioUseRtsp == 0) return 0;
    if (stream) LUM_LOG_RAW(Level::Debug, "pjmedia_stream_put_encoded_frame_2, not rtsp_code, skip");
    return 0;
}

FrameType pjmedia_stream_get_last_jb_frame_type(const AudioStream* stream)
{
    return stream ? stream->lastJitterFrameType() : FrameType::None;
}

int pjmedia_stream_get_pkt_lost_rate(const AudioStream* stream)
{
    if (!stream) return kInvalidArgument;
    const int rate = stream->stats().rtp.currentLossPercent;
    LUM_LOG_RAW(Level::Debug, "pjmedia_stream_get_pkt_lost_rate, rate: %d", rate);
    return rate;
}

double pjmedia_stream_get_ave_pkt_lost_rate(const AudioStream* stream)
{
    if (!stream) return static_cast<double>(kInvalidArgument);
    const double rate = stream->stats().rtp.averageLossPercent;
    LUM_LOG_RAW(Level::Debug, "pjmedia_stream_get_ave_pkt_lost_rate, rate: %4.2f", rate);
    return rate;
}

double pjmedia_stream_get_last_ave_pkt_lost_rate()
{
    const double rate = gLastCallLoss;
    LUM_LOG_RAW(Level::Debug, "pjmedia_stream_get_last_ave_pkt_lost_rate, rate: %4.2f", rate);
    return rate;
}

void setLastCallAverageLoss(double percent) { gLastCallLoss = percent; }

int pjmedia_stream_set_data_cb(AudioStream* stream, AudioDataHook capture, AudioDataHook playback)
{
    LUM_LOG_RAW(Level::Debug, "pjmedia_stream_set_data_cb. ");
    if (stream) stream->setDataHooks(capture, playback);
    std::lock_guard lock(gHooksMutex);
    gCaptureHook = std::move(capture);
    gPlaybackHook = std::move(playback);
    return 0;
}

AudioDataHook processCaptureHook()
{
    std::lock_guard lock(gHooksMutex);
    return gCaptureHook;
}

AudioDataHook processPlaybackHook()
{
    std::lock_guard lock(gHooksMutex);
    return gPlaybackHook;
}

int pjmedia_aud_stream_get_rcv_pkt_count(const AudioStream* stream)
{
    if (!stream) return kInvalidArgument;
    const int count = static_cast<int>(stream->stats().rtp.received);
    LUM_LOG_RAW(Level::Debug, "pjmedia_aud_stream_get_rcv_pkt_count, count: %d", count);
    return count;
}

void pjmedia_stream_enable_audio_plc(unsigned enable)
{
    LUM_LOG_RAW(Level::Debug, "pjmedia_stream_enable_audio_plc, enable: %d", static_cast<int>(enable));
    gEnableAudioPlc = static_cast<int>(enable);
}

int audioPlcEnabled() { return gEnableAudioPlc; }

void pjmedia_stream_set_conf_port(AudioStream* stream, int slot)
{
    LUM_LOG_RAW(Level::Debug, "pjmedia_stream_set_conf_port, conf_port: %d", slot);
    if (stream) stream->setConferenceSlot(slot);
}

int pjmedia_stream_send_secondary(AudioStream* stream, const std::vector<uint8_t>& encoded)
{
    LUM_LOG_RAW(Level::Debug, "pjmedia_stream_send_secondary\xEF\xBC\x8C port: %d", stream ? stream->conferenceSlot() : -1);
    if (!stream) {
        LUM_LOG_RAW(Level::Debug, "pjmedia_stream_send_secondary\xEF\xBC\x8C stream is null:");
        return kInvalidOperation;
    }
    if (!encoded.empty()) LUM_LOG_RAW(Level::Debug, "pjmedia_stream_send_secondary,pjmedia_transport_send_rtp");
    return stream->sendEncodedFrame(encoded);
}

int PJ_Media_AI_SendFrame(AudioStream* stream, const uint8_t* bytes, size_t size)
{
    if (!stream) stream = gRecordStream;
    if (!stream || !bytes) return 0;
    LUM_LOG_RAW(Level::Debug, "PJ_Media_AI_SendFrame, size %d", static_cast<int>(size));
    stream->sendApplicationPcm(bytes, size);
    return 0;
}

void set_audio_process_callback(PcmProcessHook hook)
{
    std::lock_guard lock(gHooksMutex);
    gProcessHook = std::move(hook);
}

}  // namespace lumoro::media
