#pragma once
// Who is the main picture: the active talker the SIP engine reports, or a
// speaker pinned by a click or by desktop sharing. Pinning tells the sender
// of the pinned picture (command 11) and asks every stream for its new size.

namespace lumoro::videoengine {

class ConferenceStream;

// A talker flag of 1 makes the stream's picture the main one, unless a speaker is pinned.
int pjmedia_vid_set_active_talker(ConferenceStream* stream, int talker);
// Pins the picture of a frame index (-1 releases); 70013 for an index above 35.
int pjmedia_vid_fix_speaker_screen(ConferenceStream* stream, int frameIndex);
int pjmedia_vid_get_speaker_screen_index(ConferenceStream* stream, int* index);
int pjmedia_vid_set_enabled_follow_active_talker(ConferenceStream* stream, int flag);
void pjmedia_vid_ds_show_video(int show);

}  // namespace lumoro::videoengine
