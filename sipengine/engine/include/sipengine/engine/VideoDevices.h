#pragma once
// The engine's video side of calls: the capture camera, adding, removing,
// starting and stopping a call's video stream, window placement for the two
// screen orientations, the local preview, the video settings later calls
// use, the main codec and the outgoing streaming frame hook. Video is
// "ready" on a call whose session knows its video window (id 0 or more).

#include <cstdint>

namespace lumoro {

struct gqueue;

// Camera and stream control
int SwitchCamera(int callId, int front);
int setCameraOrientation();
int CloseCamera(int callId, int flag);
int SendStream(int callId, int flag);
int addVideoToCall(int callId);
int removeVideoFromCall(int callId);
int stopSendVideo(int callId);
int addVideoStream(int callId, int secondary);
int startSendVideo(int callId);
int pause_send_video(int callId, int enabled);
int getVideoStarted(int callId);
int attach_remote_camera(int callId);
int detach_remote_camera(int callId);
int show_remote_camera(int callId);
void requestSendKeyFrame(int callId);
int startSendKeyframe(int callId);
int set_preview_on_off(int on);
int SetPositionSizePreviewView(int x, int y, int width, int height);
int setPreviewNormalSize();
int setPreviewNormalSizeWithDirection(int direction);
int onKeyframeWaitingCallback(int callId);
// The local address and port of the call's video transport; 0, or 1 when
// the call or its video is not there.
int get_local_vid_stream_ip_and_port(int callId, char* address, int* port);

// Devices and settings
void setVideoDevice(int index);
int getVideoDevice();
int getMicId();
int getSndDeviceId();
void videoSetSettings(int width, int height, int frameRate, int bitRate);
void videoSupportP2P(int flag);
void setVideoCodec(const char* name, int priority);
// Priority recorded for "H264", "VP8" or "H263"; -1 for another name.
int videoCodecPriority(const char* name);
void screenOrientation(int value);
void setCameraRotation(int degrees);
void setVideoStreamIsLumoro(int flag);
void restartVideoSubSystem();
int notifyScreenOrientationChanged(int callId, int orientation);

// Windows and preview
int hide_preview_window();
int show_preview_window();
int SetPositionSizeRendererView(int callId, int x, int y, int width, int height);
void setViewScreenOrientationPosAndSize(int orientation, int width, int height, int x, int y);
void switchVideoScreenOrientation(int callId, int orientation);
struct VideoScreenInfo {
    int32_t width = 0;
    int32_t height = 0;
};
VideoScreenInfo getVideoScreenInfo();
int getVideoStreamWidth();
int getVideoStreamHeight();
// The size and position an orientation id (0-3) holds.
struct OrientationWindow {
    int32_t width = 0, height = 0, x = 0, y = 0;
};
OrientationWindow orientationWindow(int orientation);
int get_output_window();
// The video engine's last composed picture (DisplayBuffer, VideoEngineLink.h):
// null and 0 x 0 while nothing is composed or no engine is installed; returns 0.
int get_display_buf(uint8_t** picture, int* width, int* height, int index);
void setDisplayVideoPause(int pause);
// `boxes` is an array of `count` DrawBoxParam records (VideoEngineLink.h); the
// video engine keeps the first 30 and draws them over the composed picture.
int set_draw_color_box(const void* boxes, int count);

// Main codec and frame hooks
void alloc_main_codec();
void dealloc_main_codec();
int main_codec_is_open();
void vid_cap_frame_callback(const uint8_t* data, int length, int value);
// The ring an outgoing streaming feature provides (null: none) and its two stop flags (both set at start).
void set_streaming_frame_ring(gqueue* ring);
void set_streaming_stop_flags(int captureStopped, int streamStopped);

// Placing a call's window from a decoded picture size (the media event of
// a format change): fills orientation entries 0 and 1.
void place_video_window(int callId, int width, int height);

}  // namespace lumoro
