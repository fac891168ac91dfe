/*
 * Passes I420 pictures to a window through two buffers. put() copies into frame_ under frameLock_;
 * present() swaps it with drawing_ and draws after releasing that lock, so a slow draw does not
 * hold up put(). A picture not yet presented is overwritten by the next.
 */
#include "videoengine/WindowDeviceStream.h"

#include <cstring>

#include "videoengine/Trace.h"
#include "videoengine/VideoPortClock.h"

namespace lumoro::videoengine {

// With a null factory, status stays 0 and the stream works without a window.
std::shared_ptr<WindowDeviceStream> WindowDeviceStream::open(VideoWindowFactory* factory,
                                                             const VideoWindowParams& params, int& status)
{
    status = 0;
    std::shared_ptr<VideoWindowStream> window;
    if (factory && (status = factory->open(params, window)) != 0) return nullptr;
    return std::shared_ptr<WindowDeviceStream>(new WindowDeviceStream(factory, std::move(window)));
}

WindowDeviceStream::WindowDeviceStream(VideoWindowFactory* factory, std::shared_ptr<VideoWindowStream> window)
    : factory_(window ? factory : nullptr), window_(std::move(window))
{
    const size_t frameBytes = I420Picture::bytes(1920, 1080);
    frame_ = blackFrameBuffer(1920, 1080, frameBytes);
    // Sized like frame_, because after a swap put() copies into this buffer.
    drawing_.assign(frame_.size(), 0);
    length_ = frameBytes;
}

WindowDeviceStream::~WindowDeviceStream()
{
    stop();
    // The factory is held by raw pointer, so it must outlive the stream.
    if (factory_ && window_) factory_->release(window_);
}

void WindowDeviceStream::start()
{
    stopping_ = false;
    if (window_) window_->start();
}

void WindowDeviceStream::stop()
{
    stopping_ = true;  // a present waiting for the main thread gives up
    if (window_) window_->stop();
}

void WindowDeviceStream::put(const I420Picture& canvas)
{
    const size_t bytes = I420Picture::bytes(canvas.width, canvas.height);
    // The limit is bytes, not sides: 1080x1920 fits too.
    if (!canvas.data || bytes > frame_.size()) return;
    std::lock_guard guard(frameLock_);
    std::memcpy(frame_.data(), canvas.data, bytes);
    length_ = bytes;
    fresh_ = true;
    ++put_;
}

bool WindowDeviceStream::present()
{
    // Held through putFrame, so a concurrent present() cannot swap away the buffer being drawn.
    std::lock_guard drawing(drawLock_);
    size_t length = 0;
    {
        // The newest picture's buffer becomes the one drawn; the next picture is put into the other.
        std::lock_guard guard(frameLock_);
        if (!fresh_) return false;
        fresh_ = false;
        length = length_;
        frame_.swap(drawing_);
    }
    if (window_) window_->putFrame(drawing_.data(), length, &stopping_);
    ++presented_;
    return true;
}

}  // namespace lumoro::videoengine
