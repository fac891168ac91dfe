/*
 * Ties a window to the controller that owns it, through a process-wide map leading from the window
 * back to the controller. The map holds bare pointers, so an entry is erased before its window is
 * replaced or its controller goes.
 */
#include "platform/ui/WindowController.h"

#include <map>

#include "platform/ui/Window.h"

namespace plat {

namespace {
std::map<const Window*, WindowController*>& controllers() {
    static std::map<const Window*, WindowController*> byWindow;
    return byWindow;
}
}  // namespace

WindowController::WindowController(std::unique_ptr<Window> window) { setWindow(std::move(window)); }

WindowController::~WindowController() {
    if (window_) controllers().erase(window_.get());
}

void WindowController::setWindow(std::unique_ptr<Window> window) {
    if (window_) controllers().erase(window_.get());
    window_ = std::move(window);
    if (window_) controllers()[window_.get()] = this;
}

Window* WindowController::window() {
    if (!window_) {
        setWindow(loadWindow());
        // Runs after the window is stored and registered, so a window() call from inside it gets
        // that window instead of loading another.
        if (window_) windowDidLoad();
    }
    return window_.get();
}

void WindowController::showWindow() {
    if (Window* w = window()) w->makeKeyAndOrderFront();
}

WindowController* WindowController::controllerForWindow(const Window* window) {
    auto it = controllers().find(window);
    return it == controllers().end() ? nullptr : it->second;
}

}  // namespace plat
