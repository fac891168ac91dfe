#pragma once
// The switches of the conference picture the SIP engine and the camera code
// set: labels, the local inset, the local camera in the camera mosaic, the
// preview rotation, sending black or only every 20th frame. Each stores one
// value the composition reads at its next frame, and logs it.

namespace lumoro::videoengine {

void pjmedia_vid_show_label(int flag);
void pjmedia_vid_show_local(int flag);
void pjmedia_vid_use_local_camera(int flag);
int pjmedia_vid_get_use_local_camera();
void pjmedia_vid_display_local_camera_only(int value);
int pjmedia_vid_get_display_local_camera_only();
void pjmedia_vid_set_preview_rotate(int degrees);
void pjmedia_vid_set_audio_only(int flag);
void set_desktop_share_only(int mode);
void set_participant_only(int mode);
void pjmedia_vid_enable_vid_stream_direct_cast(int enable);
void pjmedia_vid_set_use_app_layer_drawing(int enable);

}  // namespace lumoro::videoengine
