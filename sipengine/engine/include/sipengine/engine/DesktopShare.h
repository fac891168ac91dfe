#pragma once
// Sharing the desktop into a video call: the caller (the call screen's
// capture timer, through the telephony service) hands pictures one by one;
// the call's share stream converts, scales and sends them. A picture is
// described by its pixel format (2: bytes A, B, G, R; any other: B, G, R, A),
// pixels, row stride in bytes, width and height. Every operation names its
// call: an id without session is refused ("Invalid call id"), never moved
// to another call.

#include <cstdint>

namespace lumoro {

// The stack's start status, or 0 when nothing started (no session, video not ready).
int start_desktop_share(int callId);
// The stack's stop status, or 0.
int stop_desktop_share(int callId);
// Hands one picture to the call's share stream; 0.
int set_desktop_image(int callId, int format, const uint8_t* pixels, int stride, int width, int height);
void startDesktopShareThread(int callId);
void stopDesktopShareThread();
// The video device layer's share state and the process-wide share stream; 0.
int startDesktopShare();
int stopDesktopShare();
// Stores the picture reference for the device layer, then holds the caller for 30 ms.
void setDesktopShareImage(const void* picture);
int is_desktop_share_started();

// The session's desktop buffer as it stands (tests and tools).
struct DesktopShareState {
    int sharing = 0;
    int bufferSize = 0;
    bool threadRunning = false;  // the share's thread (one for the process)
};
DesktopShareState get_desktop_share_state(int callId);

}  // namespace lumoro
