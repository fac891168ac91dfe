#pragma once
// The installed video engine, null when none.

#include "sipengine/engine/VideoEngineLink.h"

namespace lumoro::engine {

VideoEngineLink* videoEngine();
// Cameras streamed into the live calls, as the video engine is told.
int rtspCameraCount();

}  // namespace lumoro::engine
