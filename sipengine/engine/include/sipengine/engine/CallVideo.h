#pragma once
// Call-level video operations: each finds the call's video stream (the
// first video line with a direction, else the first video line) and hands
// it to the conference video engine's operation. A call without one (a bad
// id, no video line, a line without stream) logs "<operation>, get vid
// stream is NULL" and answers the operation's no-stream value. The stream
// is held for the whole forwarded call, so the stack may end the call
// meanwhile without freeing it under the operation.

#include <cstdint>

#include "sipengine/stack/StackTypes.h"
#include "sipengine/video/StreamOperations.h"

namespace lumoro {

// Installs the video engine's operations (null: the plain stream's own).
void engine_set_stream_operations(video::StreamOperations* operations);

int pjsua_vid_win_get_stream(int callId, void** stream);
int pjsua_vid_restart_video();
int pjsua_vid_get_display_fps(int callId, int* fps);
int pjsua_vid_has_primary_vid_stream(int callId);
int pjsua_vid_get_is_primary(int callId);
int pjsua_vid_stream_set_enabled_follow_active_talker(int callId, int on);
int pjsua_vid_stream_set_active_talker(int callId, int on);
int pjsua_vid_fix_speaker_screen(int callId, int index);
void pjsua_vid_set_display_layout_mode(int mode);
int pjsua_vid_get_speaker_screen_index(int callId, int* index);
int pjsua_vid_start_ds(int callId);
int pjsua_vid_stop_ds(int callId);
int pjsua_vid_set_ds_image(int callId, int format, const uint8_t* pixels, int bytesPerRow, int width, int height);
int pjsua_vid_start_remote_frame(int callId);
int pjsua_vid_stop_remote_frame(int callId);
int pjsua_vid_put_encoded_frame(int callId, const uint8_t* frame, int length);
int pjsua_vid_put_encoded_frame_2(int callId, const uint8_t* picture, int length);
int pjsua_vid_stream_reg_enc_data_cb(int callId, video::StreamOperations::FrameHook hook);
int pjsua_vid_stream_reg_dec_data_cb(int callId, video::StreamOperations::FrameHook hook);
int pjsua_vid_stream_set_fec_package_interval(int callId, int interval);
int pjsua_vid_stream_set_rtsp_count(int callId, int count);
int pjsua_vid_stream_set_customer_data_callback(int callId, video::StreamOperations::DataCallback callback);
int pjsua_vid_send_req_stream_info(int callId);
int pjsua_vid_send_req_show_stream(int callId, int index, int primary);
int pjsua_vid_send_user_custom_data_frame(int callId, const video::CustomerDataFrame& frame);
int pjsua_vid_set_is_downstream(int callId, int on);
int pjsua_vid_set_encode_size(int callId, int size);
void pjsua_vid_send_existing_participant_info(int callId);
void pjsua_vid_send_switch_upstream_request(int callId, const char* participant);
int pjsua_vid_set_video_label(int callId, const char* label);
void pjsua_vid_send_call_action_command(int callId, int action, int parameter, const char* target);
void pjsua_vid_set_is_conf(int callId, int on);
int pjsua_vid_stream_pause_send_vid(int callId, int pause);
int pjsua_vid_stream_set_keyframe_status_callback(int callId, video::StreamOperations::KeyFrameStatusCallback callback);
void pjsua_vid_send_presenter_request(int callId, int isPresenter);
int pjsua_vid_set_audio_only_stream(int callId, int on);

// The call's information as its agent's stack has it: video entries carry
// sub_type 1 (main) and 2 (slides) by order, their window and capture device.
int pjsua_call_get_info(int callId, stack::CallInfo* info);
// A call's video stream operation through its agent (1-8); the stack's status.
int pjsua_call_set_vid_strm(int callId, int op, const stack::VideoStreamParam* param);

}  // namespace lumoro
