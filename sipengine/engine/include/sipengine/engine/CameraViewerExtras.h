#pragma once
// The camera viewer's other entry points: the start that also plays the
// cameras' G.711 A-law sound at 8 kHz and tells when the user closes the
// preview window, its stop, the audio ring the sound goes through (20
// packets of under 500 bytes; the oldest is lost when it is full), the
// motion-screen and recording marks (kept for the application; the viewer
// reads neither), an external decoder in place of the viewer's own, the
// black-picture helpers and the picture conversions of phone platforms.

#include <cstdint>
#include <functional>

namespace lumoro {

inline constexpr int kViewerAudioSlots = 20;
inline constexpr int kViewerAudioSlotBytes = 500;
inline constexpr int kViewerAudioRate = 8000;
inline constexpr int kViewerAudioFrameSamples = 160;

// As start_onvif_viewer; `audioCodec` "PCMA" (or "PCMA/8000") also plays the cameras' sound on the
// engine's playback device; another codec or rate is logged and not played. `windowClosed` is called
// when the user closes the preview window.
int start_onvif_viewer_2(int rendererId, const char* audioCodec, int audioDevice, int cameraCount,
                         std::function<void()> windowClosed);
int stop_onvif_viewer2();

// One A-law packet for the ring; 500 bytes or more are refused with a log line.
void onvif_viewer_put_audio_frame(const uint8_t* data, int size);
// Samples played since the sound started (silence while the ring is empty included), and the sound's
// rate (0 while none plays).
int64_t onvif_viewer_audio_samples_played();
int64_t onvif_viewer_audio_samples_decoded();
int onvif_viewer_audio_rate();

void set_onvif_preview_motion_screen(int index);
int get_onvif_preview_motion_screen();
int64_t get_onvif_preview_motion_screen_time_ms();
void set_onvif_preview_start_recording(int flag);
int get_onvif_preview_start_recording();

// The external decoder: `init` (camera, SPS, its size, PPS, its size) once a camera's parameter sets are
// known, then `decode` (camera, access unit of 4-byte-length NAL units, its size, the camera's picture
// buffer, in: its capacity, out: the picture's size) for each access unit; `destination` is kept for
// the application. Empty functions bring the viewer's own decoders back.
struct RtspDecodeCallbacks {
    std::function<void(int camera, const uint8_t* sps, int spsSize, const uint8_t* pps, int ppsSize)> init;
    std::function<void(int camera, const uint8_t* unit, int size, uint8_t* picture, int* pictureSize)> decode;
    std::function<void(int camera)> destination;
};
void set_rtsp_decode_callbacks(RtspDecodeCallbacks callbacks);

// Paints a 1920 x 1080 I420 picture black (luma 0, chroma 128).
void set_buffer_black(uint8_t* picture);
// Clears the render frame buffer (4 bytes a display pixel) and answers it.
const uint8_t* set_enc_display_buf_black();

// NV21 ("NV21") or NV12 (any other) `picture` of width x height to I420 in place (it must hold
// 1.5 x width x height bytes), scaled keeping its shape into the destination, then converted to
// "RGB6" (RGB565), "BGR6", "RGBA" (ARGB) or "BGRA" (ABGR) there. 0, or 70004 for bad sizes.
int onvif_viewer_rga_convert_2(uint8_t* picture, int width, int height, uint8_t* destination, int destinationWidth,
                               int destinationHeight, const char* sourceFormat, const char* destinationFormat);
// The same into a tile of tileWidth x tileHeight at (x, y) of the destination; `length` gets the
// converted picture's byte count (2 a pixel for "RGB6", 4 for the others, 0 for unknown formats).
int onvif_viewer_rga_convert_3(uint8_t* picture, int width, int height, uint8_t* destination, int destinationWidth,
                               int destinationHeight, int tileWidth, int tileHeight, int x, int y,
                               const char* sourceFormat, const char* destinationFormat, int* length);

// A native window for the preview: kept and logged; this system's preview draws in a window of its own.
void onvif_preview_win_set_win(void* window);
void* onvif_preview_win_get_win();

}  // namespace lumoro
