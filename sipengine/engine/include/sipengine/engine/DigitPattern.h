#pragma once
// Matching a dialled number against a digit-map pattern and the small call services
// (device services are in SoundDevices.h).

namespace lumoro {

// Pattern: digits, the wildcard "x" and ranges "[lh]" (low and high digit),
// at most 19 characters. 1 when the number fits, else 0.
int isPhoneNumberMatchPattern(const char* number, const char* pattern);

int get_session_has_video(int callId);
int get_session_has_audio(int callId);
int reinvite_call(int callId);
void sendInfoXmlRequest(int callId, const char* xml);
// Marks a further video call of a conference as a downstream stream, unless it carries the primary video.
void setup_streaming_client(int callId, int downstream);
int setJabraMicSpeaker();
int getPhoneNumberName();
void addAddressBookEntry();

}  // namespace lumoro
