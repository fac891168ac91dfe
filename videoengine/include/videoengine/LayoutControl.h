#pragma once
// The display layout as this side chooses it, the size each stream is asked
// to encode for it, and the automatic switch to the speaker-centre layout.
// Only the meeting's host picks a layout other than 0; the side that does
// composes for the group, tells every leg to fall back to layout 0
// (command 9) and asks each sender for its tile's size (command 17).

namespace lumoro::videoengine {

class ConferenceStream;

// Mode 0 to 7, or 10 (document sharing, shown as 4). Mode 0 with two or more
// videos gives the grid locally (`layoutStyleDemo` 1). Answers 0.
int pjmedia_vid_set_display_layout_mode(int mode);
int pjmedia_vid_dev_port_get_stream_layout();
// From home to the speaker centre once the group holds three or more videos.
void check_layout_style();
// Asks every stream for its tile's encode size in a style (nothing for style 0 or a non-host).
void request_group_use_size_by(int style);
int pjmedia_vid_refresh_use_size();
// The encode-size command to one stream; the same size again goes out only every 50th time.
void pjmedia_vid_stream_set_sec_size2(ConferenceStream* stream, unsigned width, unsigned height);
void pjmedia_vid_set_monitoring_style(int style);

}  // namespace lumoro::videoengine
