#pragma once
// The enquiries about the group the SIP engine makes: how many compositions,
// tiles and pictures there are, who is primary, whether the picture is small
// or the streams stopped, and the participant tree's root. They change nothing.

#include "videoengine/ParticipantTree.h"

namespace lumoro::videoengine {

class ConferenceStream;

// The composition count of the layouts.
int pjmedia_vid_get_session_count();
// The tile count of the layouts.
int pjmedia_vid_get_vid_count();
// The stream's sub-stream receivers in use (0 for null).
int pjmedia_vid_get_ex_stream_count(const ConferenceStream* stream);
// The primary's and every secondary's picture count.
int pjmedia_vid_get_total_attendee_count();
// 1 while a layout other than home is shown or the primary encodes a smaller picture.
int pjmedia_vid_get_is_small_screen();
// 1 without a primary or while it is quitting.
int pjmedia_vid_get_stream_stopped();
ParticipantRecord pjmedia_vid_stream_get_participant_info();

}  // namespace lumoro::videoengine
