/*
 * Opens its own connection to the named display, sends the window the close request and
 * disconnects; the result says whether the message was sent, not whether the window closed, and is
 * false when the display cannot be opened.
 */
#include "XCloseRequest.h"

#include <X11/Xlib.h>

namespace enginetest {

bool askToClose(const std::string& display, unsigned long window)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
    XFlush(x);
    XCloseDisplay(x);
    return sent;
}

}  // namespace enginetest
