#pragma once
// Who presents and what the picture shows besides the speaker: the stream
// sharing its desktop, the send-side mixing switch of a stream, hiding a
// leg's main video behind its remote camera, the slides line's start and
// pause, the host's attendee mode and the support mode (each of which may
// change the layout), and the transport of a stream. Statuses as in Status.h.

#include "sipengine/media/RtpSession.h"

namespace lumoro::videoengine {

class ConferenceStream;

// Flag 1: every stream's presenter index becomes this stream's frame index and the primary stops presenting;
// other flags clear every presenter index. Then the stream's presenting flag takes the flag. 70004 for null.
int pjmedia_vid_stream_set_is_desktop_share(ConferenceStream* stream, int flag);
// 0 stops the stream's send-side composition (nothing is passed on to its sender). 70004 for null.
int pjmedia_vid_stream_set_mixer_mode(ConferenceStream* stream, int mode);
// While set, the leg's main video is discarded on receipt. 70004 for null.
int pjmedia_vid_stream_show_remote_cam(ConferenceStream* stream, int flag);
// 1 starts the slides line's encoding, 0 pauses it; without a slides line nothing happens. Answers 0.
int pjmedia_vid_stream_start_stop_ds(int start);

// What the stream's transport tells of itself.
struct VidTransportInfo {
    media::NetAddress localRtp;
    media::NetAddress localRtcp;
    media::NetAddress remoteRtp;
};
// 70004 for a null stream or out record; 70012 once the stream has let its transport go (stopped).
int pjmedia_vid_stream_get_transport_info(ConferenceStream* stream, VidTransportInfo* info);
void pjmedia_vid_set_preview();
// Mode 2 with more than one tile selects the grid (style 6). Answers 0.
int pjmedia_vid_set_host_attendee_mode(int mode);
// A non-zero flag selects the speaker-centre style 4 and the composed picture is kept for the application.
int pjmedia_vid_set_is_support_mode(int flag);

}  // namespace lumoro::videoengine
