#pragma once
// The conference window as the SIP engine's window table holds it: the
// engine sizes, places and shows a call's video window through it, and
// every stream of the group hands the same shared window. The engine calls
// from its stack thread, which the main thread may be waiting for, so
// size, place and show are posted to the main thread (where the window's
// own operations run at once); only `geometry` waits for it.

#include <memory>

#include "sipengine/video/VideoWindowHandle.h"
#include "videoengine/VideoWindow.h"

namespace lumoro::videoengine {

class ConferenceWindowHandle : public video::VideoWindowHandle {
public:
    explicit ConferenceWindowHandle(std::weak_ptr<VideoWindowStream> window) : window_(std::move(window)) {}

    void setSize(int width, int height) override;
    void setPosition(int x, int y) override;
    void show(bool shown) override;
    std::optional<video::WindowGeometry> geometry() override;

private:
    std::weak_ptr<VideoWindowStream> window_;
};

}  // namespace lumoro::videoengine
