#pragma once
// Where a window made outside this layer (an SDL video window) goes on the
// desktop beside the application's own: on the main window's screen, fitted
// into its visible part (less panels and docks) with the window manager's
// frame, centred there, and not over the main window unless the screen is
// too small for both. Rectangles are in the desktop's own pixels: x to the
// right and y down from the whole desktop's top left, as X11 clients place
// their windows.

#include <optional>

namespace plat {

struct DesktopRect {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool intersects(const DesktopRect& other) const;
};

struct FrameMargins {
    int top = 0, left = 0, right = 0, bottom = 0;
};

struct DesktopLayout {
    DesktopRect visibleFrame;                 // the screen's usable part
    std::optional<DesktopRect> mainWindow;    // with its frame; none when not shown
    FrameMargins frame;                       // the window manager's frame around a client
};

struct DesktopPlacement {
    DesktopRect client;  // the window's client area
    FrameMargins frame;
};

// The place of a window whose client area asks for `width` x `height`:
// shrunk (its shape kept) until it fits the visible frame with its frame,
// centred there; when centred it would cover the main window, centred in the
// free band beside the main window (left, right, above or below) nearest the
// screen's centre that holds it whole; over the main window when none does.
DesktopPlacement placeBesideMainWindow(int width, int height, const DesktopLayout& layout);

// The layout now, from the main window (else the window holding the
// keyboard, else the primary screen). Main thread; none without a screen.
std::optional<DesktopLayout> currentDesktopLayout();

}  // namespace plat
