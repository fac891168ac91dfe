#pragma once
// Clicks in the conference window turned into a choice of picture: in the
// layouts with small tiles the clicked tile becomes the pinned main picture,
// in the grid the clicked tile becomes the single speaker, in the single
// speaker layout a click goes back to the grid, and in the home layout a
// click in the local inset shows or hides it. Most clicks are also handed to
// the registered click callback (the camera viewer's tile picker).
//
// Runs on the main thread (the window's event job); every division is an
// integer one, and a tiny or empty window picks nothing.

#include <functional>

namespace lumoro::videoengine {

using MouseDownCallback = std::function<void(int w, int h, int x, int y, int clickX, int clickY)>;

// The small tile (styles 2 to 5) under a click in a window of w x h with n videos, or -1.
int smallTileAt(int style, int w, int h, int x, int y, int videos);
// The grid tile under a click for t tiles, or -1 when t has no rule.
int gridTileAt(int w, int h, int x, int y, int tiles);

// The click relative to the window of w x h at (x, y). Answers 0.
int pjmedia_vid_mouse_down(int w, int h, int windowX, int windowY, int clickX, int clickY);
// The frame index shown in grid tile g, with the picture's number inside its stream in `internalIndex`.
int get_frame_index_from_hit_pos(int g, int* internalIndex);
int set_screen_mouse_down(MouseDownCallback callback);

}  // namespace lumoro::videoengine
