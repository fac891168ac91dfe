#pragma once
// The application's own routing of keys and a few mouse events, ahead of
// the windows: two local event monitors, installed once per process and
// never removed. The key monitor signs in on Return in the login window,
// closes a popover and the preferences on Escape, gives the list tables arrow-key navigation
// while a text field has the focus, makes Escape and the left and right
// arrows back, close and forward in the right pane, moves the keyboard
// round the list, the conversation and the composer on Tab, and adds Ctrl-Super-
// Space (emoji) and Ctrl-F (the conversation's search box), and takes
// Ctrl-Q (quit) in the windows without the menu bar (the call windows, for
// one), as the menu's shortcut does in the others; Ctrl plays the Command
// key's part and Super the Control key's. The pane rules apply to
// the main window's own events only, with that window's focus; other
// windows keep their keys (their focus is their own). The mouse monitor
// drops clicks on the main window's content while it does not accept
// events.

#include <functional>
#include <optional>

#include "platform/ui/Event.h"

namespace plat {
class Responder;
class Window;
}  // namespace plat

namespace lumoro {

class MainWindow;
class RoutedPanes;

class KeyAndMouseRouter {
public:
    struct Links {
        std::function<plat::Window*()> loginWindow;
        std::function<MainWindow*()> mainWindow;
        // The login screen: whether it is signing in, and its sign-in.
        std::function<bool()> isSigningIn;
        std::function<void()> doLogin;
        // The main window's panes (none while there is no main window).
        std::function<RoutedPanes*()> panes;
        // The menu's Quit.
        std::function<void()> quit;
        // Closes the window when Escape closes it (the preferences); true then.
        std::function<bool(plat::Window*)> closeOnEscape;
    };

    explicit KeyAndMouseRouter(Links links) : links_(std::move(links)) {}
    ~KeyAndMouseRouter();
    KeyAndMouseRouter(const KeyAndMouseRouter&) = delete;
    KeyAndMouseRouter& operator=(const KeyAndMouseRouter&) = delete;

    // Installs both monitors; later calls do nothing.
    void install();

    // The event to dispatch, or none when the event is consumed.
    std::optional<plat::Event> routeKey(const plat::Event& event);
    std::optional<plat::Event> routeMouse(const plat::Event& event);

private:
    std::optional<plat::Event> routeMainWindowKey(const plat::Event& event, plat::Responder* focus);
    std::optional<plat::Event> shortcuts(const plat::Event& event, plat::Responder* focus);
    // Tab and Shift-Tab: the keyboard to the next (previous) stop; false when they are not the router's.
    bool moveAlongStops(RoutedPanes& panes, plat::Responder* focus, bool backwards);

    Links links_;
    bool installed_ = false;
    uint64_t keyMonitor_ = 0;
    uint64_t mouseMonitor_ = 0;
};

}  // namespace lumoro
