#pragma once
// The application's main window and ordering windows against it.
#include "platform/ui/Geometry.h"

namespace plat {

class Window;

// The window the application treats as its main one (none until set). A
// window that goes away while it is the main one is forgotten.
Window* mainWindow();
void setMainWindow(Window* window);

// Shows `window` just behind `other` (at the back without one) and leaves
// the key window as it is.
void orderWindowBelow(Window& window, Window* other);

// Height of the title bar a window of `styleMask` has above its content.
double titleBarHeight(unsigned styleMask);
// The whole window's rectangle for a content rectangle (y up).
Rect frameRectForContentRect(const Rect& content, unsigned styleMask);

}  // namespace plat
