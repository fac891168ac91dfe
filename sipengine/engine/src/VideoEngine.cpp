/*
 * Holds the one installed video engine in an atomic pointer it does not own; null means none.
 */
#include "VideoEngine.h"

#include <atomic>


namespace lumoro {
namespace {

std::atomic<VideoEngineLink*> installed{nullptr};

}  // namespace

void engine_set_video_engine(VideoEngineLink* link) { installed = link; }

namespace engine {

VideoEngineLink* videoEngine() { return installed.load(); }

}  // namespace engine
}  // namespace lumoro
