#pragma once
// Local event monitors: handlers that see the application's own mouse and
// key events before they reach their windows, chosen by an event mask. A
// handler passes the event on by returning it, or swallows it by returning
// none. There is no global monitor (events of other applications) here; a
// pop-up that must notice clicks elsewhere watches the application losing
// its active state instead (ActivationCenter).

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/ui/Event.h"
#include "platform/ui/Geometry.h"

namespace plat {

namespace EventMask {
constexpr uint64_t LeftMouseDown = 1u << 1;
constexpr uint64_t LeftMouseUp = 1u << 2;
constexpr uint64_t RightMouseDown = 1u << 3;
constexpr uint64_t RightMouseUp = 1u << 4;
constexpr uint64_t MouseMoved = 1u << 5;
constexpr uint64_t LeftMouseDragged = 1u << 6;
constexpr uint64_t KeyDown = 1u << 10;
constexpr uint64_t KeyUp = 1u << 11;
}  // namespace EventMask

// The mask bit of an event type; 0 for types no monitor sees.
uint64_t eventMaskFor(EventType type);

class EventMonitor {
public:
    using Handler = std::function<std::optional<Event>(const Event&)>;
    using Token = uint64_t;

    // Events in a window of ours carry it and a location in it (y up); others
    // (a pop-up menu of the toolkit) carry no window and a screen location.
    // Handlers run on the main thread and may add or remove monitors.
    static Token addLocalMonitor(uint64_t mask, Handler handler);
    static void removeMonitor(Token token);

    // Where the pointer is, in screen points (y up): the window system's
    // pointer where there is one, else the last place an event put it.
    static Point mouseLocation();
    // Starts following the pointer; monitors and pop-up windows call it.
    static void trackMouse();
};

}  // namespace plat
