/*
 * Keeps the process-wide pointer to the installed render ports, which is not owned here and is
 * null until install is called.
 */
#include "sipengine/video/VideoPorts.h"

#include <atomic>

namespace lumoro::video {
namespace {

std::atomic<VideoPorts*> installedPorts{nullptr};

}  // namespace

void VideoPorts::install(VideoPorts* ports) { installedPorts = ports; }
VideoPorts* VideoPorts::installed() { return installedPorts; }

}  // namespace lumoro::video
