#include "sipengine/video/VideoWindowDesktop.h"

#include <optional>
#include <vector>

#include "platform/core/Log.h"
// Xlib's macros (None, Success, ...) come last.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace lumoro::video {
namespace {

struct X11Window {
    Display* display = nullptr;
    ::Window window = 0;
};

std::optional<X11Window> x11WindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return X11Window{info.info.x11.display, info.info.x11.window};
}

// The 32-bit items of a window's property (atoms, windows, cardinals); empty when it has none.
std::vector<unsigned long> propertyItems(Display* display, ::Window window, const char* name, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, property, 0, 64, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);  // Xlib hands 32-bit items as longs
        items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
}

bool holds(const std::vector<unsigned long>& items, Atom atom)
{
    for (unsigned long item : items)
        if (item == atom) return true;
    return false;
}

// The window the manager gave the keyboard, when it is a dialog (modal, or of the dialog type).
std::optional<::Window> keyboardDialog(Display* display)
{
    const auto active = propertyItems(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (active.empty() || active.front() == None) return std::nullopt;
    const ::Window focused = active.front();
    const auto states = propertyItems(display, focused, "_NET_WM_STATE", XA_ATOM);
    const auto types = propertyItems(display, focused, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    if (holds(states, XInternAtom(display, "_NET_WM_STATE_MODAL", False)) ||
        holds(types, XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False)))
        return focused;
    return std::nullopt;
}

}  // namespace

void showWithoutTakingFocus(SDL_Window* window)
{
    if (!window || (SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) == 0) return;
    const auto x11 = x11WindowOf(window);
    if (!x11) {
        SDL_ShowWindow(window);
        return;
    }
    // A user time of 0 at the map: the window is not to be focused. SDL
    // itself writes the time of the user's last key or click in the window.
    const long never = 0;
    XChangeProperty(x11->display, x11->window, XInternAtom(x11->display, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&never), 1);
    XFlush(x11->display);
    SDL_ShowWindow(window);  // returns once the window is mapped
    // Not focused, it may lie below the window in use: raised, it is seen.
    // A dialog holding the keyboard is raised again over it, so it stays in sight.
    XRaiseWindow(x11->display, x11->window);
    const auto dialog = keyboardDialog(x11->display);
    if (dialog) XRaiseWindow(x11->display, *dialog);
    XFlush(x11->display);
    LUM_LOG_INFO("a video window is shown in front%s, the keyboard left where it is",
                 dialog ? " of all but the dialog that holds it" : "");
}

void moveClientTo(SDL_Window* window, int x, int y, int frameLeft, int frameTop)
{
    if (!window) return;
    int knownTop = 0, knownLeft = 0;
    if (SDL_GetWindowBordersSize(window, &knownTop, &knownLeft, nullptr, nullptr) != 0) knownTop = knownLeft = 0;
    SDL_SetWindowPosition(window, x - (frameLeft - knownLeft), y - (frameTop - knownTop));
}

}  // namespace lumoro::video
