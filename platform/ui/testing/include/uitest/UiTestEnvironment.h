#pragma once
// What the view tests' main sets up beside the shared sandbox: the
// application object on the main thread, whose event loop is the main queue.

#include <functional>

namespace plat {
class Application;
class View;
}

namespace uitest {

plat::Application& application();

// Runs the event loop until `condition` holds or `seconds` pass; answers the condition.
bool pumpUntil(const std::function<bool()>& condition, double seconds = 15.0);
void pumpFor(double seconds);

// A left click at the centre of `view`, sent the way the window system
// sends a user's: a window that a modal window blocks never sees it.
void clickAsUser(plat::View& view);

}  // namespace uitest
