#include "ConferenceWindowHandle.h"

#include "platform/core/MainQueue.h"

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

void ConferenceWindowHandle::setSize(int width, int height)
{
    onMain(window_, [width, height](VideoWindowStream& w) { w.setSize(width, height); });
}

void ConferenceWindowHandle::setPosition(int x, int y)
{
    onMain(window_, [x, y](VideoWindowStream& w) { w.setPosition(x, y); });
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
