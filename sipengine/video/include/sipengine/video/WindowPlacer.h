#pragma once
// Where the application puts a video window of a given size: the engine
// asks for a size and a place of its own (a corner of the screen), the
// application knows its screens and its main window. Installed once by the
// application; without one the windows go where the engine says. Called on
// the main thread.

#include <functional>
#include <optional>

namespace lumoro::video {

struct WindowPlacement {
    int x = 0, y = 0, width = 0, height = 0;  // the client area on the desktop
    int frameLeft = 0, frameTop = 0;          // the window manager's frame around it
};

using WindowPlacer = std::function<std::optional<WindowPlacement>(int width, int height)>;

void setWindowPlacer(WindowPlacer placer);
bool hasWindowPlacer();
// The application's place for a window of that size; none without a placer (or a screen).
std::optional<WindowPlacement> placeWindow(int width, int height);

}  // namespace lumoro::video
