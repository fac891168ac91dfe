#pragma once
// The `sip` mode: a SIP user agent of ours (stack, media core and the
// media handler) with the video engine installed, so its video lines get
// conference streams; it registers, answers every call with video and
// sends its virtual camera through the hardware-encoding bridge. Prints
// "READY", "ANSWERED call=<id>", the data lines, and a result line per
// stream at the end.

#include "PeerOptions.h"

namespace peer {

int runSip(const Options& options);

}  // namespace peer
