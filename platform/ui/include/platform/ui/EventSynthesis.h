#pragma once
// Native input events sent through the toolkit to a window, for headless
// tests and the gallery: they take the same road as real input.

#include <cstdint>

#include "platform/ui/Geometry.h"

namespace plat {
class Window;
}

namespace plat::synth {

void mouseMove(Window& window, Point inWindow);
void mouseDown(Window& window, Point inWindow, bool right = false);
void mouseUp(Window& window, Point inWindow, bool right = false);
void mouseLeave(Window& window);
// A key by its key code, with modifier bits as events report them. Letters
// (upper case with Shift), digits, the space, "." and "-" carry their text.
void keyDown(Window& window, uint16_t keyCode, uint64_t modifierFlags = 0);
// The user dragging the window's edge to `contentSize`: a live resize that
// ends once no further step comes for a moment.
void userResize(Window& window, Size contentSize);
// The user pressing the window's close button.
void userClose(Window& window);

}  // namespace plat::synth
