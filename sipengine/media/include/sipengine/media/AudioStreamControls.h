#pragma once
// Process-wide audio settings and per-stream operations the engine calls as
// part of its configuration: mostly plain stores and readings, plus the two
// ways of sending audio that did not come from the sound device. They keep
// the names and results the engine's callers expect.

#include <cstdint>
#include <cstddef>
#include <functional>
#include <vector>

#include "sipengine/media/AudioFrame.h"

namespace lumoro::media {

class AudioStream;
class MediaPort;

using AudioDataHook = std::function<void(const int16_t* samples, size_t bytes, uint64_t timestamp)>;
using PcmProcessHook = std::function<void(const int16_t* in, size_t count, int16_t* out)>;

int speex_aec_set_agc_level(unsigned level);
float speexEcAgcLevel();
void pjmedia_stream_set_conf_noise_cutoff(unsigned enable);
void pjmedia_stream_set_conf_ave_interval(unsigned interval);
int pjmedia_stream_get_conf_port_type();
void pjmedia_stream_conf_send_to_secondary_stream();
int pjmedia_port_get_snd_frame(MediaPort* port, AudioFrame* frame);
int pjmedia_stream_switch_rtsp_audio(AudioStream* stream, int switchValue);
int pjmedia_stream_put_encoded_frame_2(AudioStream* stream, const uint8_t* bytes, size_t size);
FrameType pjmedia_stream_get_last_jb_frame_type(const AudioStream* stream);
int pjmedia_stream_get_pkt_lost_rate(const AudioStream* stream);
double pjmedia_stream_get_ave_pkt_lost_rate(const AudioStream* stream);
double pjmedia_stream_get_last_ave_pkt_lost_rate();
int pjmedia_stream_set_data_cb(AudioStream* stream, AudioDataHook capture, AudioDataHook playback);
int pjmedia_aud_stream_get_rcv_pkt_count(const AudioStream* stream);
void pjmedia_stream_enable_audio_plc(unsigned enable);
int audioPlcEnabled();
void pjmedia_stream_set_conf_port(AudioStream* stream, int slot);
int pjmedia_stream_send_secondary(AudioStream* stream, const std::vector<uint8_t>& encoded);
int PJ_Media_AI_SendFrame(AudioStream* stream, const uint8_t* bytes, size_t size);
void set_audio_process_callback(PcmProcessHook hook);

// The process-wide data hooks the sound device calls (capture after each
// frame went to the bridge, playback before a frame is played).
AudioDataHook processCaptureHook();
AudioDataHook processPlaybackHook();
// Written when a stream ends, read by the last-call loss query.
void setLastCallAverageLoss(double percent);

}  // namespace lumoro::media
