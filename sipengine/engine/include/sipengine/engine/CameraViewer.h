#pragma once
// The camera preview viewer of the camera module: takes the cameras'
// H.264 (or H.265) units as the RTSP slots deliver them, decodes each
// camera (0 to 8) on a decoder of its own into its slot's picture and
// composes a 1920 x 1080 grid of the cameras, or one camera alone, which a
// render thread ("onvif_render") draws into the preview window. Without a
// display the pictures are composed but drawn nowhere. While the cameras'
// units come for a call (a call id of 0 or more), the composed picture goes
// into that call's video instead and the window shrinks to 3 x 3 pixels; it
// gets its saved size back once pictures go to the window again.

#include <cstdint>
#include <functional>
#include <vector>

namespace lumoro {

inline constexpr int kViewerCameraCount = 9;
inline constexpr int kViewerDisplayWidth = 1920;
inline constexpr int kViewerDisplayHeight = 1080;

// Non-zero once started; 0 when it already runs or no H.264 decoder exists.
int start_onvif_viewer(int rendererId, void* window, int unused, int cameraCount);
int stop_onvif_viewer();
int onvif_viewer_running();
// Units of length 0, of a camera above 8, or while the viewer does not run
// are ignored; the first 50 units after a start are not decoded, but the
// H.264 parameter sets they carry are kept. Each camera's parameter sets
// (from its description and in band) are kept and given to its decoder
// before the first picture, after a reopen or a failed unit, and in front of
// every key picture that lacks them: a camera joined late decodes from its
// first key picture.
void onvif_viewer_put_encoded_frame(const uint8_t* data, int length, int cameraIndex, int callId);
// Below the camera count: that camera alone; negative: the grid.
void set_onvif_preview_show_camera(int index);
int get_onvif_preview_show_camera();
// 0, 90, 180 or 270 (negative angles count from 360): 0; other angles 70008.
int onvif_preview_rotate_window(int degrees);
void onvif_preview_win_set_size(int width, int height);
void onvif_preview_win_set_pos(int x, int y);
void onvif_preview_get_window_size(int* width, int* height);
// Decoder slot 0 to 11 decodes H.265; 0, or 1 for a slot out of range.
int set_use_h265(int flag, int slot);
// The size the viewer last gave its window: 3 x 3 while pictures go into a
// call, else the saved size (1408 x 792 on the preview road).
void onvif_preview_win_get_size(int* width, int* height);

// Style 21 steps through the cameras and the grid, a little over 4 s each
// (grid, 0, 1, ..., grid); any other style stops the cycle.
void set_preview_monitoring_auto_style(int style);
// 1 once a camera whose stream had begun sent nothing for more than 50 s;
// such a camera shown alone gives way to the grid. Cleared by a start.
int get_onvif_preview_need_restart();

// What the viewer asks of the video engine. Each may be empty: no call uses
// the local camera, nothing is told, and pictures for a call go to its
// video stream (pjsua_vid_put_encoded_frame_2).
struct ViewerVideoEngineLink {
    // Whether the call's video shows the local camera: the grid then keeps
    // its tile 0 for it, which the video engine draws, not the viewer.
    std::function<bool(int callId)> usesLocalCamera;
    // 1: only the local camera is shown; 0: the grid; -1: one network camera.
    std::function<void(int value)> displayLocalCameraOnly;
    // The composed 1920 x 1080 I420 picture for the call's video.
    std::function<void(int callId, const uint8_t* picture, int length)> putPicture;
};
void set_onvif_viewer_video_engine(ViewerVideoEngineLink link);
ViewerVideoEngineLink onvif_viewer_video_engine();
// The steady-clock milliseconds the viewer's timers read (the cameras'
// packet clocks, the auto-cycle); null: the steady clock.
using ViewerClock = int64_t (*)();
void set_onvif_viewer_clock(ViewerClock clock);

struct CameraViewerSlot {
    int64_t received = 0;    // units handed to the viewer, the settling ones among them
    int64_t units = 0;       // units taken for decoding
    int64_t pictures = 0;    // pictures decoded into the slot's buffer
    int64_t errors = 0;
    int width = 0, height = 0;
    // Steady-clock milliseconds: the arrival of the first unit with a key
    // picture taken for decoding, and the first picture decoded (0: none yet).
    int64_t firstKeyUnitMs = 0;
    int64_t firstPictureMs = 0;
};
CameraViewerSlot onvif_viewer_slot(int cameraIndex);
// Milliseconds from a unit's arrival at the RTSP client to its picture in
// the slot's buffer, for the last pictures of the camera (at most 1000).
std::vector<double> onvif_viewer_latencies_ms(int cameraIndex);
// Pictures composed and drawn since the start.
int64_t onvif_viewer_compositions();

}  // namespace lumoro
