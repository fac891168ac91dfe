#pragma once
// Application-modal sessions: one window takes input while every other
// window of the application is blocked. `beginForWindow` returns at once and
// tells the end to a callback, so the main queue, timers and sockets go on
// while the window is up; `runModalForWindow` serves a nested event loop
// until the end (work queued before it waits meanwhile: the program's own
// windows use `beginForWindow`). Sessions nest; stopping ends the innermost
// one. Closing the modal window ends its session with kModalAbort.
#include <functional>

namespace plat {

class Window;

class ModalSession {
public:
    static constexpr long kModalStop = -1000;
    static constexpr long kModalAbort = -1001;

    // Shows `window` in front, application-modal, and serves events until
    // the session is stopped; answers the code it was stopped with. The
    // window stays shown: order it out afterwards.
    static long runModalForWindow(Window& window);
    // The same without a loop of its own: shows `window` and returns; `ended`
    // gets the code once the session stops (the window stays shown then).
    static void beginForWindow(Window& window, std::function<void(long code)> ended);
    // Ends the innermost session with `code`; nothing when none runs.
    static void stopModalWithCode(long code);
    static void stopModal() { stopModalWithCode(kModalStop); }

    static bool isRunning();
    // The window of the innermost session, or none.
    static Window* modalWindow();
    static int depth();
    // Whether `window` keeps input from every other window now.
    static bool blocksOtherWindows(const Window& window);

    // Runs `action` once inside the next session, after its window shows
    // (tests press a button of a modal window this way).
    static void whenNextSessionStarts(std::function<void(Window&)> action);
};

}  // namespace plat
