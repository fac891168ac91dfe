#pragma once
// What the engine does with a call's video window once it is in the window
// table: size it, place it, show or hide it, and read where it is. The
// stack's own windows (RenderDevice) are one kind; a stream that shows its
// pictures in a window of its own (the conference engine's shared window)
// hands the table another. Every operation may be called from the stack
// thread and must not wait for the main thread there.

#include <optional>

namespace lumoro::video {

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool shown = false;
};

class VideoWindowHandle {
public:
    virtual ~VideoWindowHandle() = default;
    virtual void setSize(int width, int height) = 0;
    virtual void setPosition(int x, int y) = 0;
    virtual void show(bool shown) = 0;
    // From the main thread's view (waits for it); nullopt while the window is not made.
    virtual std::optional<WindowGeometry> geometry() = 0;
};

}  // namespace lumoro::video
