#pragma once
// Where a window is on the screen, read as xwininfo reads it: its client
// area's top left on the root window, its width and height. Under a
// reparenting window manager `xdotool getwindowgeometry` adds the frame's
// offset a second time (275,80 for a client at 274,60 under a title bar),
// so a click placed from it misses; every look-up of a test goes through here.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// X, Y, width and height on the screen.
using WindowGeometry = std::array<int, 4>;

// The window `id` (decimal or 0x hex) on `display` (":<number>"); nothing
// when it does not exist (any more) or is not mapped.
std::optional<WindowGeometry> windowGeometryOf(const std::string& display, const std::string& id);
// The window manager's frame around the window (its _NET_FRAME_EXTENTS):
// left, right, top and bottom; nothing when it has no frame.
std::optional<std::array<int, 4>> frameExtentsOf(const std::string& display, const std::string& id);
// The window that holds the keyboard focus there.
std::optional<WindowGeometry> focusedGeometryOn(const std::string& display);
// The id of the window holding the focus (decimal), empty when none.
std::string focusedWindowOn(const std::string& display);
// The ids (decimal) that `xdotool search <words>` finds on `display`. A
// window closing while xdotool walks the tree ends it with an X error and
// a part of the list; such a search is made again.
std::vector<std::string> windowIdsFound(const std::string& display, const std::string& words);

}  // namespace testsupport
