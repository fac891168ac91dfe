#pragma once
// Session-control records (payload type 127, kind 0) between the legs of a
// conference: what a receiver does with each command, and the writers of
// the commands this side sends. Records of kinds 1 and 2 go to InCallData.
// Commands 4, 15 and 23 (for this side) are raised to the in-call data
// callback as a CustomerDataFrame of type 0.
//
// Everything received runs on the receive thread of the stream it came on;
// the writers run on the caller's thread.

#include <cstdint>
#include <string>

#include "videoengine/ParticipantTree.h"

namespace lumoro::videoengine {

class ConferenceStream;

class SessionControl {
public:
    // A payload-type-127 packet from the peer (the 12-byte header included).
    static void onControlPacket(ConferenceStream& stream, const uint8_t* packet, size_t size);

    // The outcome of the encode-size rules of command 0.
    struct EncodeSizeChoice {
        int mode = 0;
        bool highBitRate = false;
    };
    // Width and height asked (W, H), the render size (RW, RH), the stream's
    // requested size (qw, qh), its tile width and its slot picture's size.
    static EncodeSizeChoice encodeSizeModeFor(int w, int h, int rw, int rh, int qw, int qh, int tileWidth,
                                              int slotWidth, int slotHeight);
};

// Writers.
void pjmedia_vid_send_presenter_request(ConferenceStream& stream, int isPresenter, int value2);
void pjmedia_vid_send_switch_upstream_request(ConferenceStream& stream, const std::string& participant);
void send_notification_of_vid_count();
void pjmedia_vid_broadcast_reset_jbuf();
void pjmedia_vid_send_participant_request(ConferenceStream& stream, const ParticipantRecord& record);
void pjmedia_vid_send_existing_participant_info(ConferenceStream& stream);
void pjmedia_vid_send_local_participant_request(const ParticipantRecord& record, bool join);
// Updates the tree and forwards the request as command 14 to every other stream.
void pjmedia_vid_handle_participant_request(ConferenceStream* from, const std::string& text, bool join);
void set_stream_host(ConferenceStream& stream);
void pjmedia_vid_send_req_stream_info(ConferenceStream& stream);
void pjmedia_vid_send_req_show_stream(ConferenceStream& stream, int index, int showPrimary);
void pjmedia_vid_send_call_action_command(ConferenceStream& stream, int action, int parameter, const std::string& target);
// In layout 0 with a primary: the local label as command 21 on the primary.
int pjmedia_vid_stream_update_video_label();

}  // namespace lumoro::videoengine
