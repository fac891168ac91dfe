#pragma once
// The device stream of a render port: its opening of the conference
// window's shared stream (none for a windowless port), and the port's frame
// buffer, which holds the newest picture the display composition put
// (black until the first arrives). The composition's put only copies the
// canvas, so the thread that composes (the camera's, or the port's clock)
// never waits for the main thread that draws; `present` hands a new
// picture to the window and is called by the port's clock on each tick (or
// at once by a passive port's put). The last opener closes the window.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "videoengine/I420Picture.h"
#include "videoengine/VideoWindow.h"

namespace lumoro::videoengine {

class WindowDeviceStream {
public:
    // Opens the window of `factory` (null: a windowless stream); null with `status` set on failure.
    static std::shared_ptr<WindowDeviceStream> open(VideoWindowFactory* factory, const VideoWindowParams& params,
                                                    int& status);
    ~WindowDeviceStream();
    WindowDeviceStream(const WindowDeviceStream&) = delete;
    WindowDeviceStream& operator=(const WindowDeviceStream&) = delete;

    void start();
    // Drawing waiting for the main thread gives up.
    void stop();
    // The display's canvas: copied into the frame buffer under its lock, shown by the next present,
    // which takes that buffer to draw from and leaves it its other one for the next picture.
    void put(const I420Picture& canvas);
    // Draws the newest picture once; false when there was none new.
    bool present();
    const std::shared_ptr<VideoWindowStream>& window() const { return window_; }
    uint64_t picturesPut() const { return put_; }
    uint64_t picturesPresented() const { return presented_; }

private:
    WindowDeviceStream(VideoWindowFactory* factory, std::shared_ptr<VideoWindowStream> window);

    VideoWindowFactory* factory_;
    std::shared_ptr<VideoWindowStream> window_;
    std::atomic<bool> stopping_{false};
    std::mutex frameLock_;
    std::vector<uint8_t> frame_;
    size_t length_ = 0;
    bool fresh_ = false;
    std::mutex drawLock_;  // one present at a time
    std::vector<uint8_t> drawing_;
    std::atomic<uint64_t> put_{0};
    std::atomic<uint64_t> presented_{0};
};

}  // namespace lumoro::videoengine
