#pragma once
// What a window manager sends when the user closes a window: a
// WM_DELETE_WINDOW client message, sent to a window of an X display.

#include <string>

namespace enginetest {

bool askToClose(const std::string& display, unsigned long window);

}  // namespace enginetest
