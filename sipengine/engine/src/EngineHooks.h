#pragma once
// What one part of the engine asks of another: the hooks the call
// callbacks install on a call's media and undo at its end, and the periodic
// work of the keep-alive thread.

#include <cstdint>
#include <string>

#include "sipengine/media/TalkerRanking.h"
#include "sipengine/video/CustomerDataFrame.h"

namespace lumoro::engine {

// The in-call data receiver on the call's video stream (DataChannel.cpp).
void registerDataReceiver(int callId);
// The key-frame status handler on the call's video stream (ConferenceMedia.cpp).
void registerKeyFrameStatus(int callId);
// The encoded-frame and decoded-frame taps on the call's video stream (Recording.cpp).
void registerMediaTaps(int callId);
// A call whose audio became active joins a running audio recorder (Recording.cpp).
void connectCallToRecorder(int callId, int slot);
// A disconnected call destroys the audio recorder (Recording.cpp).
void destroyRecorder();
// An ending call stops the call recording when it is the recorded call (Recording.cpp).
void stopRecordingOfEndingCall(int callId);

// A call that ends while sharing stops its share worker and frees its buffer (DesktopShare.cpp).
void endDesktopShare(int callId);

// Type-2 frames as the dispatcher hands them on (FileTransfer.cpp).
void onFileTransferFrame(const video::CustomerDataFrame& frame);

// Keep-alive tick work: the active-talker rule (ConferenceMedia.cpp);
// true when it switched.
bool applyActiveTalkerRule(media::ActiveTalkerRule& rule, int64_t nowMs);
// Stops a WS-Discovery probe that has run long enough (CameraDiscovery.cpp).
void stopRunningProbe();
bool cameraProbeRunning();
// Something the keep-alive thread looks after became due (a keep-alive
// request, a video call or a camera probe starting, a call ending): it
// wakes for a round at once (Accounts.cpp).
void wakeKeepAlive();
// A call keeps the cameras found so far (the preview and the camera share
// offer them after it): only a running probe stops, off the calling thread,
// since ending it waits for the probe's thread.
void stopProbeForCall();

// The camera viewer's intake with the time the RTSP client took the unit in (CameraViewer.cpp).
void viewerPutFrame(const uint8_t* data, int length, int cameraIndex, int callId, int64_t receivedMs);
// The camera viewer keeps the H.264 parameter sets of a camera's unit as the
// RTSP client takes it in, before the unit waits in the camera's frame ring,
// which drops its oldest frames when the viewer falls behind (CameraViewer.cpp).
void viewerKeepParameterSets(const uint8_t* data, int length, int cameraIndex);

// Masks the user and password of an address ("rtsp://***:***@host/...") for the log.
std::string maskedAddress(const std::string& address);

}  // namespace lumoro::engine
