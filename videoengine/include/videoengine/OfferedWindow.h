#pragma once
// The video window offered to the engine for set-up on first need. Setting
// up SDL's video and its event thread costs the start time and memory of
// several libraries the login window never uses, so the application offers
// its window factory here and the set-up happens on `prepareOfferedWindow`
// (at sign-in) or on the first receiving stream (a meeting joined from the
// login window), whichever comes first. From then on the engine shows its
// streams there, as after VideoEngine::showWindow.

#include <functional>

namespace lumoro::videoengine {

class VideoWindowFactory;

// `ready` hears the set-up's result once: 0, or the factory's init() error.
void offerWindow(VideoWindowFactory* factory, std::function<void(int status)> ready);
// Sets the offered window up now, if it was not yet; any thread. Another
// thread's call during the set-up waits for it; the main thread's returns.
void prepareOfferedWindow();

}  // namespace lumoro::videoengine
