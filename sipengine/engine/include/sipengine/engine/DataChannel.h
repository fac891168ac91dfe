#pragma once
// The in-call data channel of a video call: conference stream commands
// (type 0), remote control of the peer's desktop (type 1) and file
// transfer (type 2, FileTransfer.h) as frames inside the call's video
// stream. The senders take the SIP call id first and answer the stack's
// result (0); frames of a call without a video stream are logged and
// dropped there. Received frames reach `onCustomerDataCallback`, which the
// call callbacks install on every call whose video becomes active, and
// become these events (numbers as decimal texts):
//   "onRemoteControlReq", "onRemoteControlRsp"    call id, value1, value2
//   "onRemoteControlMouse", "onRemoteControlKey"  call id, value1, value2, text
//   "onVidStreamInfoRsp"   call id, stream count, desktop-share frame index, description
//   "onUpStreamSwitchReq"  call id, participant (at most 19 characters)
//   "onVidStreamActionReq" call id, action, parameter, target
//   "onUserData"           type, sequence, data length, data (at most 199 characters)

#include "sipengine/video/CustomerDataFrame.h"

namespace lumoro {

int request_remote_control(int callId, int value);
int send_remote_control_response(int callId, int value1, int value2);
// `length` bytes of `text` (never past its end) as the event's text.
int send_mouse_data(int callId, int length, const char* text);
int send_keyboard_data(int callId, int length, const char* text);
// A frame the caller built, through the call's session: 1 when handed to
// the stream, 1 as well for a call id without session (logged), 0 while
// the call's video is not ready or it has no stream.
int sendCustomerData(int callId, const video::CustomerDataFrame& frame);
int request_vid_stream_info(int callId);
int request_show_main_screen(int callId);
int request_show_desktopshare(int callId);
int send_switch_upstream_request(int callId, const char* participant);
int send_call_action_command(int callId, int action, int param, const char* target);
void send_data_control_request();
int sendDesktopShareNotify();

// The receive dispatcher; runs on the stream's receiving thread and raises
// its events there.
void onCustomerDataCallback(const video::CustomerDataFrame& frame);

}  // namespace lumoro
