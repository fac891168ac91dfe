#pragma once
// Recording: the audio recorder (a WAV file of the microphone and of every
// call whose audio is active, through a recorder port of the bridge), and
// the call recording of a video call, which writes the call's sent video as
// "<base>_out.mp4" (the encoded frames, not re-encoded) and its audio as
// "<base>.wav", the base being the file name cut before its first ".mp4".
// The media taps are installed on every call's video stream.

#include <cstdint>
#include <string>

namespace lumoro {

// 0 started, 1 when a recorder exists already or none can be made.
int startAudioRecording(int callId, const char* fileName);
int stopAudioRecording();
// 0 started, 1 when a recording runs or the call has no session.
int startRecording(int callId, const char* fileName);
// 0 stopped, 1 when none runs or the call has no session.
int stopRecording(int callId);

// The encoded-frame tap: copies each frame shorter than 800000 bytes while a recording runs.
void video_data_enc_callback(const uint8_t* frame, int length);
void video_data_dec_callback();
void aud_data_playback_callback();
void aud_data_record_callback();

struct RecordingNames {
    int started = 0;
    std::string output;  // "<base>_out.mp4"
    std::string audio;   // "<base>.wav"
    std::string third;   // stays empty
};
RecordingNames get_recording_names();
int get_audio_recorder_slot();

}  // namespace lumoro
