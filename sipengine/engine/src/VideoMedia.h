#pragma once
// What the engine gives each agent's media handler for the video lines:
// the two H.264 parameter sets, the peer key-frame request and the media
// events of its streams, both moved onto the agent's stack thread.

#include "sipengine/media/StackMediaHandler.h"

namespace lumoro::engine {

// `config` with the video part filled for the agent of `recordIndex` (-1 the primary).
media::StackMediaConfig withVideo(media::StackMediaConfig config, int recordIndex);
// Hands the current parameter sets to every running agent's handler.
void applyVideoParamsToAgents();
// A video media event of a call (on the stack thread).
void on_call_media_event(int callId, int mediaIndex, const video::DecoderEvent& event);

}  // namespace lumoro::engine
