/*
 * Holds one process-wide callback that decides where a window goes; with none installed, or a
 * width or height of 0 or less, there is no placement.
 */
#include "sipengine/video/WindowPlacer.h"

#include <mutex>

namespace lumoro::video {
namespace {

std::mutex placerLock;
WindowPlacer& installedPlacer()
{
    static auto* placer = new WindowPlacer();  // windows may still be placed as the process ends
    return *placer;
}

}  // namespace

void setWindowPlacer(WindowPlacer placer)
{
    std::lock_guard guard(placerLock);
    installedPlacer() = std::move(placer);
}

bool hasWindowPlacer()
{
    std::lock_guard guard(placerLock);
    return static_cast<bool>(installedPlacer());
}

std::optional<WindowPlacement> placeWindow(int width, int height)
{
    // Copied under the lock but called after it, so a placer may itself call setWindowPlacer
    // without deadlocking on placerLock.
    WindowPlacer placer;
    {
        std::lock_guard guard(placerLock);
        placer = installedPlacer();
    }
    if (!placer || width <= 0 || height <= 0) return std::nullopt;
    return placer(width, height);
}

}  // namespace lumoro::video
