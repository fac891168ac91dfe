#pragma once
// What the running desktop can share: its screens and its top-level windows
// as the X server reports them, a picture of one of them as it shows now,
// and the raising of a window over the others. The standard instance talks
// to the X display named by $DISPLAY over a connection of its own, so it
// works whichever toolkit platform the application runs on; without a
// display it lists nothing and captures nothing.
//
// Called on the main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace plat {

struct DesktopSource {
    enum class Kind { Screen, Window };
    Kind kind = Kind::Window;
    uint32_t windowId = 0;    // the X window (the root window for a screen)
    int screen = 0;           // the X screen number
    std::string ownerName;    // the class of WM_CLASS (screens: empty)
    std::string title;        // _NET_WM_NAME, else WM_NAME
    int64_t ownerPid = 0;     // _NET_WM_PID; 0 when the window names none
    // In the screen's pixels, from its top-left corner, as the server reports them.
    Rect bounds;
    ImagePtr icon;            // the window's own icon (_NET_WM_ICON), if any
};

// One captured picture: 4 bytes per pixel in the order B, G, R, A (the
// 32-bit word 0xAARRGGBB on little-endian machines), rows from the top.
struct DesktopPicture {
    std::vector<uint8_t> pixels;
    unsigned width = 0;
    unsigned height = 0;
    unsigned stride = 0;
};

class DesktopSources {
public:
    virtual ~DesktopSources() = default;

    // The X display of $DISPLAY (one per process, connected on first use).
    static std::shared_ptr<DesktopSources> standard();
    // A connection of its own to the named display (":1"), made on first use.
    static std::shared_ptr<DesktopSources> forDisplay(std::string display);

    virtual bool available() = 0;
    // One entry per X screen: its root window.
    virtual std::vector<DesktopSource> screens() = 0;
    // The mapped top-level windows of every screen, front first: the window
    // manager's client list when one runs, else the root's own children.
    // Override-redirect windows (menus, tooltips) are left out.
    virtual std::vector<DesktopSource> windows() = 0;
    // Whether a process of that id runs on this machine.
    virtual bool processRunning(int64_t pid) = 0;
    // Asks the window manager to raise and focus the window; false without one to ask.
    virtual bool activate(const DesktopSource& source) = 0;
    // The process owning the window the window manager marks active
    // (0 when none is, or it names no process); none without a window
    // manager that tells.
    virtual std::optional<int64_t> activeProcess() { return std::nullopt; }
    // Whether the source is still on the display: a window that was closed
    // or unmapped is not (a screen always is).
    virtual bool stillShown(const DesktopSource& source) = 0;
    // The part of the screen the source covers now (a window as far as it is
    // on its screen); none when it is gone or nothing can be read.
    virtual std::optional<DesktopPicture> capture(const DesktopSource& source) = 0;
};

}  // namespace plat
