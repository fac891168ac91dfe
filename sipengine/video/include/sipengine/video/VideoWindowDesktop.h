#pragma once
// How an SDL video window goes onto the desktop beside the application's own
// windows. A video window comes up by itself (a call's pictures begin, a
// meeting's room calls in) while the user types into an alert or the
// composer: it must not take the keyboard from them. And it opens where the
// application says (see WindowPlacer), its client area exactly there.
// Main thread only, as every SDL call.

struct SDL_Window;

namespace lumoro::video {

// Maps a hidden window without focusing it: on X11 its _NET_WM_USER_TIME is 0
// before the map, which tells the window manager not to focus it (SDL 2.26
// has no hint for that on X11). Once mapped it is raised over the window that
// holds the keyboard, unless that one is a dialog (an alert), which is raised
// again over it so it stays in sight. A shown window is left as it is.
void showWithoutTakingFocus(SDL_Window* window);

// Moves the window so that its client area's top left is at (x, y), inside a
// frame of those margins. Before its first map SDL knows no frame and the
// manager puts the frame where the window is asked to go; after it SDL
// places the client itself.
void moveClientTo(SDL_Window* window, int x, int y, int frameLeft, int frameTop);

}  // namespace lumoro::video
