#pragma once
// The main thread of a program with a window, timed through the X server: a
// _NET_WM_PING client message goes to its window, and the toolkit answers it
// from the program's main-thread event handling by sending the message on to
// the root window, where this connection hears it. A main thread busy with
// other work answers late.

#include <cstdint>
#include <optional>
#include <string>

struct xcb_connection_t;

namespace benchapp {

class WindowPing {
public:
    WindowPing(const std::string& display, uint32_t window);
    ~WindowPing();
    WindowPing(const WindowPing&) = delete;
    WindowPing& operator=(const WindowPing&) = delete;

    bool connected() const { return connection_ != nullptr; }
    // Milliseconds to the answer; none when it did not come within `seconds`.
    std::optional<double> ping(double seconds);

    // The first shown window of that title on the display (xdotool), or 0.
    static uint32_t windowNamed(const std::string& displayEnv, const std::string& title);

private:
    uint32_t atom(const char* name);

    xcb_connection_t* connection_ = nullptr;
    uint32_t window_ = 0;
    uint32_t root_ = 0;
    uint32_t protocols_ = 0;
    uint32_t pingAtom_ = 0;
    uint32_t serial_ = 0;
};

}  // namespace benchapp
