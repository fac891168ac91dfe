#pragma once
// A video window drawn with SDL2. Every SDL call runs on the main thread:
// operations from other threads are posted there (the stack thread, which
// the main thread may be waiting for, must never block on it), and the
// queries wait for it with plat::dispatchMainSync (inline on the main
// thread). Pictures are handed over from any thread; only the newest one
// waits to be drawn.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sipengine/video/VideoFrame.h"
#include "sipengine/video/VideoWindowHandle.h"

namespace lumoro::video {

struct WindowParams {
    std::string title = "Video";
    int x = 5, y = 50;
    int width = 640, height = 360;
    bool shown = true;
    int subType = 0;  // 1 main, 2 slides: kept for the window's owner
};

class RenderDevice : public VideoWindowHandle, public std::enable_shared_from_this<RenderDevice> {
public:
    ~RenderDevice() override;
    // Windows can be made at all: a display is there and SDL's video did not fail.
    static bool available();
    // Made at once; its SDL window is created on the main thread soon after.
    static std::shared_ptr<RenderDevice> create(const WindowParams& params);

    void present(const VideoFrame& frame);
    // Called on the main thread with the window's size and the click's place, for each click in the window.
    using ClickHandler = std::function<void(int width, int height, int x, int y)>;
    void setClickHandler(ClickHandler handler);
    // Called on the main thread when the user closes the window, by its
    // manager or by Escape (the window stays until it is destroyed). A
    // window without it ignores Escape.
    void setCloseHandler(std::function<void()> handler);
    void setSize(int width, int height) override;
    void setPosition(int x, int y) override;
    void show(bool shown) override;
    void rotate(int degrees);

    std::optional<WindowGeometry> geometry() override;
    const WindowParams& params() const { return params_; }
    bool failed() const { return failed_; }
    uint64_t framesPresented() const { return presented_; }
    // The size of the last picture drawn.
    std::pair<int, int> pictureSize() const;

    struct Sdl;

private:
    explicit RenderDevice(const WindowParams& params);
    void post(void (RenderDevice::*apply)());
    void createOnMain();
    void drawOnMain();
    void applyGeometryOnMain();

    WindowParams params_;
    mutable std::mutex mutex_;
    std::unique_ptr<Sdl> sdl_;
    std::optional<VideoFrame> pending_;
    bool drawQueued_ = false;
    int rotation_ = 0;
    std::atomic<bool> failed_{false};
    std::atomic<uint64_t> presented_{0};
    int pictureWidth_ = 0, pictureHeight_ = 0;
    ClickHandler clickHandler_;
    std::function<void()> closeHandler_;
};

}  // namespace lumoro::video
