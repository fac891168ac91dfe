#pragma once
// What the SIP engine and the application ask about the display: the
// support mode's copy of the composed picture, the position of a sub-stream
// by its frame index, the primary's decoding size, the window's parameters,
// and the device operations no device of this system provides.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "videoengine/VideoWindow.h"

namespace lumoro::videoengine {

class ConferenceStream;

// Support mode: each composed frame is kept for the application (display_buf, 2W x 2H).
void keepSupportPicture(const uint8_t* frame, size_t size, int width, int height);
// pjmedia_vid_get_display_buf: a copy of the kept picture with its size; returns 0.
int pjmedia_vid_get_display_buf(std::vector<uint8_t>& out, int* width, int* height);
// vid_group_get_stream_ex: the position (0 to 49) of the primary's sub-stream with that frame index, or -1.
int vid_group_get_stream_ex(int frameIndex);
// pjmedia_vid_stream_copy_display_vid_frame: the older copy, which gives nothing: always 70004.
int pjmedia_vid_stream_copy_display_vid_frame(ConferenceStream* stream, std::vector<uint8_t>& out, size_t* size);
// The primary's decoding size; nothing without a primary.
void pjmedia_vid_get_primary_stream_width_and_height(int* width, int* height);
// The window the primary's render port shows, read through its capabilities: 0, or 1 without one.
int pjmedia_vid_get_output_window_param(WindowCapabilities* out);
// pjmedia_vid_dev_stream_snd_put_frame: the window has no send-side put-frame: 70006.
int pjmedia_vid_dev_stream_snd_put_frame(VideoWindowStream* stream, const uint8_t* data, size_t size);

}  // namespace lumoro::videoengine
