#pragma once
// Conference media control: who is talking (energy ranking over every call
// on the bridge), the active-talker events of the video streams, muting
// parties by rewiring bridge connections, the speaker tile, and thin
// controls of the conference video engine. Slot 0 of the bridge is the
// sound device: its output is the microphone, its input the speaker.
//
// Events of `keyframe_waiting_cb` (numbers as decimal texts):
//   "onReceivedFirstSceen"   call id, status (first picture decoded: 10000)
//   "onActiveTalkerChanged"  call id, previous call id (-1 none)
//   "onVideoReceiveTimeout"  call id, seconds without video; the call is then hung up

#include <cstdint>

namespace lumoro {

// Call id of place 0; the three places (call id -1 when empty), whether the
// energy came from the call's peer (0: the microphone, attributed to the
// first call) and the energies. Any output may be null.
int getWhoIsTalking(int* callIds, int* isRemote, uint32_t* energies);
void mute_unmute_multi_party_caller(int callId, int isMyself, int isMute);
void disconnect_all_ports();
void connect_one_port(int callId);
void conenct_local_mic();
void disconenct_local_mic();
void connect_local_speaker();
void disconnect_local_speaker();
void keyframe_waiting_cb(int callId, int status);
int set_enabled_follow_active_talker(int callId, int flag);
int fix_speaker_screen(int callId, int index);
int get_speaker_screen_index(int callId);
void set_is_video_pbx_support_mode(int flag);
void set_enabled_mcu_mode(int flag);
int get_enabled_mcu_mode();
int get_vid_layout_mode();
int set_video_display_label(const char* text);
int getAudioPktLostRate(int callId);
double getAudioAvePktLostRate(int callId);
void set_conf_noise_cutoff(int level);
void set_conf_ave_interval(int interval);
void set_audio_only_meeting(int flag);
// The keep-alive loop's follow-active-speaker switch (1 at start).
void set_switch_video_with_active_speaker(int flag);
int get_switch_video_with_active_speaker();

}  // namespace lumoro
