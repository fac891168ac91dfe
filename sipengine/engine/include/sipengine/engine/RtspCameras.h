#pragma once
// IP cameras pulled over RTSP into the preview or a call: the table of
// camera addresses (at most 9, each of 11 to 499 characters, no
// duplicates), one RTSP client slot per camera with its own thread
// ("rtspthread"), a camera thread per call ("rtspstartthread") that starts
// every slot and restarts a slot silent for longer than the setting
// "RtspCameraRestartAfterMs" (50000), and per slot a ring of 20 frames and
// a delivery thread ("rtspdelthread", "rtspauddelthread") handing video to
// the camera viewer (camera audio is dropped). The preview runs under the
// pseudo call id -2. Addresses are logged without their user and password.
//
// The single-stream path puts one camera's frames into a call's outgoing
// video instead (`startOnvifVideoStream`).

#include <cstdint>
#include <string>

namespace lumoro {

struct RtspClient;

inline constexpr int kRtspCameraMax = 9;
inline constexpr const char* kRtspRestartAfterKey = "RtspCameraRestartAfterMs";

// 0 added, 1 refused (full table, too short, already there).
int add_rtsp_camera(const char* address);
void reset_rtsp_camera();
int get_rtsp_camera_count();
std::string get_rtsp_camera_address(int index);
void start_rtsp_cameras(int callId);
void start_single_rtsp_cameras(int callId, int slot);
void restart_rtsp_camera(int slot, int callId);
void stop_rtsp_cameras(int callId);
void rtsp_thread_run_3(int callId, int slot, const char* address);
void get_remote_cam_data_callback_2(int callId, const uint8_t* bytes, int length, int kind, int slot);
void enqueue_rtsp_frame(int callId, const uint8_t* bytes, int length, int kind, int slot);
void enqueue_rtsp_audio_frame(int callId, const uint8_t* bytes, int length, int kind, int slot);
// Whether a camera address asks for H.265 decoding: "265" in its path or
// query ("/h265", "?codec=265"). The host, port and credentials are left
// out, so a camera served on port 41265 is still decoded as H.264.
bool rtspAddressNamesH265(const std::string& address);
// Restarts of the call's slot since its cameras started (tests and tools).
int get_rtsp_camera_restarts(int callId, int slot);

// Single-stream path: 0 started, 1 for a missing address or one of 9 characters or fewer.
int startOnvifVideoStream(int callId, const char* address);
void rtsp_thread_run(int callId, const char* address);
void rtsp_thread_exit();
void rtsp_client_restart(const char* address);
void stopRtspStreamThread(RtspClient* client);
void get_remote_cam_data_callback(int callId, const uint8_t* bytes, int length, int kind);
void rtsp_thread_run_2(const char* address);
void rtsp_thread_run_preview(const char* address);

}  // namespace lumoro
