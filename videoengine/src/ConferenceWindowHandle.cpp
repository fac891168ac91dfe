#include "ConferenceWindowHandle.h"

#include "platform/core/MainQueue.h"
#include "sipengine/video/WindowPlacer.h"

namespace lumoro::videoengine {
namespace {

template <typename Apply>
void onMain(const std::weak_ptr<VideoWindowStream>& window, Apply apply)
{
    // A window closed by then is left alone.
    plat::runOnMainQueue([window, apply] {
        if (auto shown = window.lock()) apply(*shown);
    });
}

}  // namespace

// The engine's size goes through the application's placer where there is
// one: the window is fitted to the screen and placed as the application
// places it, and the engine's own place (its corner of the screen) is not used.
void ConferenceWindowHandle::setSize(int width, int height)
{
    onMain(window_, [width, height](VideoWindowStream& w) {
        if (const auto placed = video::placeWindow(width, height)) w.place(*placed);
        else w.setSize(width, height);
    });
}

void ConferenceWindowHandle::setPosition(int x, int y)
{
    onMain(window_, [x, y](VideoWindowStream& w) {
        if (video::hasWindowPlacer()) return;  // placed with its size
        w.setPosition(x, y);
    });
}

void ConferenceWindowHandle::show(bool shown)
{
    onMain(window_, [shown](VideoWindowStream& w) { w.setHidden(!shown); });
}

std::optional<video::WindowGeometry> ConferenceWindowHandle::geometry()
{
    auto window = window_.lock();
    if (!window) return std::nullopt;
    const WindowCapabilities caps = window->capabilities();
    if (caps.width <= 0 || caps.height <= 0) return std::nullopt;
    return video::WindowGeometry{caps.x, caps.y, caps.width, caps.height, !caps.hidden};
}

}  // namespace lumoro::videoengine
