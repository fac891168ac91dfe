#pragma once
// The engine's operations in the names the SIP engine and the telephony
// service call them by: the group's primary, the process-wide switches and
// hooks, the encoded-frame input of the application's encoder, and the small
// stream setters. Statuses as in Status.h; every setter logs its value.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "videoengine/EngineSettings.h"

namespace lumoro::videoengine {

class ConferenceStream;

// The group's primary.
int pjmedia_vid_get_primary_call_id();
int pjmedia_vid_get_primary_vid_count();
int pjmedia_vid_stream_get_is_primary(const ConferenceStream* stream);
void pjmedia_vid_set_primary_change_callback(EngineSettings::PrimaryChange callback);
// Sets the primary's conference flag; answers the primary (null without one).
ConferenceStream* pjmedia_vid_set_is_conf(ConferenceStream* ignored, int isConf);
void pjmedia_vid_set_is_mcu(int flag);
int pjmedia_vid_stream_set_is_lumoro(int flag);
int pjmedia_vid_stream_set_is_downstream(ConferenceStream* stream, int mode);
int pjmedia_vid_set_audio_only_stream(ConferenceStream* stream, int flag);
int pjmedia_vid_stream_pause_send_vid(ConferenceStream* stream, int flag);
int pjmedia_vid_stream_send_keyframe(ConferenceStream* stream);
int pjmedia_vid_set_encode_size(ConferenceStream* stream, int mode);
int pjmedia_vid_stream_enable_anti_packet_loss(ConferenceStream* stream);
int pjmedia_vid_stream_get_remote_frame_index(ConferenceStream* stream, int* index);
void pjmedia_vid_stream_release_remote_frame_index(ConferenceStream* stream, int index);

// The application's hardware encoder and decoder.
int pjmedia_vid_set_hw_encoder_callback(std::function<void(unsigned, unsigned)> init,
                                        std::function<int(const uint8_t*, unsigned, unsigned, unsigned)> encode,
                                        std::function<void()> close);
int pjmedia_vid_set_hw_encoder_callback2(std::function<void(unsigned)> bitrateMode);
void pjmedia_vid_set_hw_decoder_callback(
    std::function<void(int, int, const uint8_t*, int, const uint8_t*)> init,
    std::function<void(int, const uint8_t*, int, uint8_t*, size_t*)> decode, std::function<void(int)> close);
// An encoded frame of the application's encoder: into the primary's ring,
// and to the encoded-data hook. Frames larger than a ring buffer (700,000
// bytes) are refused and logged; without a primary nothing happens. Answers 0.
int pjmedia_vid_set_encoded_buffer(const uint8_t* data, size_t size);
int pjmedia_vid_stream_reg_enc_data_cb(ConferenceStream* stream, EngineSettings::EncodedDataHook hook);
int pjmedia_vid_stream_reg_dec_data_cb(ConferenceStream* stream, EngineSettings::EncodedDataHook hook);
void pjmedia_vid_set_capture_frame_call_back(EngineSettings::CaptureHook hook);
void pjmedia_vid_enable_app_encoding(int enabled);
void pjmedia_vid_enable_app_decoding(int enabled);
void pjmedia_vid_set_app_encoding_format(int format);

// Process-wide switches.
int lumoro_pause_video(int flag);
int lumoro_set_camera_rotation(int degrees);
void pjmedia_vid_set_rtsp_count(int count);
int pjmedia_vid_stream_set_stream_user(const std::string& text);
int pjmedia_vid_stream_set_video_label(ConferenceStream* stream, const std::string& text);
void pjmedia_vid_stream_set_customer_data_callback(ConferenceStream* ignored, EngineSettings::DataCallback callback);
int pjmedia_vid_stream_set_keyframe_status_callback(ConferenceStream* stream,
                                                    EngineSettings::KeyFrameStatusCallback callback, int callId);
void pjmedia_vid_stream_initial_skip_frames(int count);
void pjmedia_vid_stream_plc_wait_time(int microseconds);
void pjmedia_vid_stream_set_get_from_loopback(int flag);
int pjmedia_vid_stream_set_fec_package_interval(ConferenceStream* stream, int interval);

}  // namespace lumoro::videoengine
