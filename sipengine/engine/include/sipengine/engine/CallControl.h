#pragma once
// Placing, answering, ending, transferring and holding calls, and DTMF.

namespace lumoro {

int makecall3(const char* number, const char* localUser, const char* realm, int hasVideo, int unused,
              const char* confNumber, int accountIndex);
int makecall2(const char* number, const char* localUser, const char* realm, int hasVideo, int unused,
              const char* confNumber);
int makecall(const char* number, const char* localUser, const char* realm, int hasVideo, int unused);
int makecallWithNumber(const char* number);
int makecallwithheader3(const char* number, const char* localUser, const char* realm, int hasVideo,
                        const char* headerName, const char* headerValue, int unused, const char* confNumber,
                        int accountIndex);
int makecallwithheader2(const char* number, const char* localUser, const char* realm, int hasVideo,
                        const char* headerName, const char* headerValue, int unused, const char* confNumber);
int makecallwithheader(const char* number, const char* localUser, const char* realm, int hasVideo,
                       const char* headerName, const char* headerValue);
int answercall(int callId, int code, int hasVideo);
int hangcall(int callId, int hasVideo);
int hangcallwithheader(int callId, int hasVideo, const char* headerName, const char* headerValue);
int transfercall(int callId, const char* number, const char* realm);
// How the call placed for a transfer this side accepted on `callId` goes
// (100 to 699), told to the transferor; a code of 200 and up ends the
// transfer. 1 when it was sent.
int notifytransfer(int callId, int statusCode);
int hold(int callId);
int unhold(int callId);
int dialdtmf(int callId, const char* digits);
int set_display_layout_mode(int mode);
void pauseSendVideo(int flag);
void stopOnvifVideoStream(int callId);
// Plays a WAV file once into every call that has media (replacing an earlier file); 0 or the stack's error code.
int streamfile(int unused, const char* path);
// Removes the video stream of a call whose video is ready; 1.
int stopVideo(int callId);
// Adds a video stream to a call (a re-INVITE offering one); the stack's status.
int cmd_add_vid_strm(int callId);
int stopstreamfile();

// A conference number of 5 to 11 characters joins a conference.
bool isConferenceNumber(const char* number);

}  // namespace lumoro
