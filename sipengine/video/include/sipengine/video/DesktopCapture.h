#pragma once
// Pictures of the whole X11 screen, the source of a desktop share: 32 bits
// per pixel, bytes B, G, R, X in memory (pixel format 0, ARGB as libyuv
// names it). Shared memory (MIT-SHM) where the server offers it, else
// XGetImage. One capture per thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumoro::video {

struct DesktopPicture {
    int format = 0;
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row
    std::vector<uint8_t> pixels;
};

class DesktopCapture {
public:
    // `display` empty: $DISPLAY. Null with the reason when the display cannot be opened.
    static std::unique_ptr<DesktopCapture> open(const std::string& display, std::string& error);
    ~DesktopCapture();
    DesktopCapture(const DesktopCapture&) = delete;
    DesktopCapture& operator=(const DesktopCapture&) = delete;

    int width() const;
    int height() const;
    // One picture of the screen as it is now.
    bool grab(DesktopPicture& picture, std::string& error);

private:
    struct State;
    explicit DesktopCapture(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace lumoro::video
