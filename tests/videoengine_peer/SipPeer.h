#pragma once
// The `sip` mode: a SIP user agent of ours (stack, media core and the media
// handler, without windows) with the video engine installed, so its video
// lines get conference streams. It registers, calls --call with main and
// slides video and sends its virtual camera through the hardware-encoding
// bridge. Prints "READY" once registered, "CONFIRMED" when the call is up,
// the data lines, and at the end the result line of the call's main stream.
// With --room it is a meeting room: it calls its host (--host, with the
// meeting --key) and answers every joiner while the others stay, printing
// "INCOMING", "CONFIRMED call=<id>" and "ENDED call=<id>" for each, and every 5 s a "SENT call=<id> ..." line of
// each call's main stream (packets, frames, pictures decoded, key-frame
// requests answered).

#include "PeerOptions.h"

namespace peer {

int runSip(const Options& options);

}  // namespace peer
