#pragma once
// The user agent's media core, for callers that wire ports (tones, players,
// recorders) onto its conference bridge.

namespace lumoro::media {
class MediaEndpoint;
}

namespace lumoro {

// The media core while the agent is set up, else null.
media::MediaEndpoint* engine_media_endpoint();
// Bridge slot of a call's audio, -1 while the call has none.
int engine_call_audio_slot(int callId);

}  // namespace lumoro
