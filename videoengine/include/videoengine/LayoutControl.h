#pragma once
// The display layout mode as this side sets it and as the layout-style
// command (9) asks for it.

namespace lumoro::videoengine {

// A non-zero mode is ignored unless this side is the meeting's host; mode
// 10 turns document sharing on and is applied as layout 4; an unchanged
// mode changes nothing. A new non-zero layout makes every leg an ordinary
// one and tells each (command 9). Answers 0.
int pjmedia_vid_set_display_layout_mode(int mode);
int pjmedia_vid_dev_port_get_stream_layout();

}  // namespace lumoro::videoengine
