#pragma once
// The engine's record of every call the stack handles: 36 fixed slots,
// identified by call id (-1 free, -2 the camera preview's pseudo session).
// Claiming and freeing a slot happen under one table lock; single fields are
// read without it.

#include <cstdint>

namespace lumoro {

inline constexpr int sessionCount = 36;
inline constexpr int kPreviewCallId = -2;

struct CallSession {
    int32_t call_id = -1;
    int32_t hangup_call_id = -1;
    int32_t video = 0;
    int32_t video_win_id = -1;
    void* stream_handle = nullptr;
    int32_t remote_video_count = 0;
    int32_t primary = 0;
    char camera_url[500] = {};
    int32_t camera_streaming = 0;
    void* camera_stream = nullptr;
    int32_t desktop_buffer_size = 0;
    void* desktop_buffer = nullptr;
    int32_t desktop_sharing = 0;
    void* video_stream = nullptr;
    int32_t desktop_image[4] = {};
    int32_t camera_count = 0;
    int32_t downstream = 0;
    int32_t audio_active = 0;
    int32_t video_active = 0;
    int32_t has_video_stream = 0;
    int32_t active = 0;
    int32_t remote_hold = 0;  // the far side holds the call (its last offer or answer)
};

int get_session_count();
int get_video_session_count();
int get_non_downstream_session_count();
CallSession* get_session(int callId);
CallSession* get_available_session();
CallSession* get_primary_session();
int get_primary_session_callid();
CallSession* start_session(int callId);
void clear_session(CallSession* session);
void resetSession(CallSession* session);
void resetCallState(int callId);
int get_first_call_id();
int get_first_non_preview_call_id();
void set_primary_video_call_flag();
// Empties every slot (set-up does this).
void reset_all_sessions();

// The video engine's primary call id (-1 none); kept here until that engine joins.
void set_primary_video_callid(int callId);
void set_video_support_mode(int on);

}  // namespace lumoro
