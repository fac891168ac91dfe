#pragma once
// The camera module's RTSP client slots (0 to 9) on libavformat. Opening a
// slot makes its client; running the slot's loop (on the calling thread)
// asks for the stream description, sets up its first video and audio
// streams (at most kRtspMostStreams, whatever the description holds) and
// plays them, handing each received frame to the slot's frame callback as (user value,
// bytes, length, kind 1 video / 2 audio / 3 stream ended, slot). A video
// frame is one H.264 or H.265 access unit in Annex-B form; the stream's
// parameter sets from its description come first. A server that answers
// garbage ends the stream; one that stalls for the stall limit (10 s)
// too. Stopping a slot ends its loop within a few milliseconds.

#include <cstdint>

namespace lumoro {

inline constexpr int kRtspSlotCount = 10;
inline constexpr int kRtspFrameVideo = 1;
inline constexpr int kRtspFrameAudio = 2;
inline constexpr int kRtspFrameEnded = 3;
inline constexpr int kRtspMostStreams = 4;

struct RtspClient;
using RtspFrameCallback = void (*)(int userValue, const uint8_t* data, int length, int kind, int slot);

// Null for a slot outside 0 to 9 or without an address.
RtspClient* rtspclient_open_url_2(const char* program, const char* url, int userValue, RtspFrameCallback callback,
                                  int slot);
RtspClient* rtspclient_open_url(const char* program, const char* url, int userValue, RtspFrameCallback callback,
                                int slot);
// Runs the slot's loop until the slot is stopped or its stream (and every
// other slot's) has ended; -1 means slot 0. 0, or -1 for a bad slot.
int rtspclient_start_stream(int slot);
// Stops the slot holding the client and forgets the client; an unknown client is ignored.
void rtspclient_stop(RtspClient* client);
void rtspclient_clear_cb();
// The slot holding the client, 10 when none does.
int getRtspInfoByRtspClient(RtspClient* client);
// The first slot without a client, 10 when every slot has one.
int getFreeRtspInfo();
// Clients alive in all slots together.
int rtspclient_live_count();
// The milliseconds a stalled server is given (10000 unless changed).
void rtspclient_set_stall_limit_ms(int ms);

}  // namespace lumoro
