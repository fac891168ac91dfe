#pragma once
// Notices of the application losing and regaining its active state (the user
// went to another application and came back), of the application being
// hidden (every window of it shown is minimised, or the platform hid it) and
// of a window losing the keyboard. Observers run on the main thread;
// removing one from inside a notice is allowed.

#include <cstdint>
#include <functional>

namespace plat {

class Window;

class ActivationCenter {
public:
    using Token = uint64_t;
    using Handler = std::function<void()>;

    static Token observeApplicationResignActive(Handler handler);
    static Token observeApplicationBecomeActive(Handler handler);
    // Once per hiding: a further notice needs a window shown again first.
    static Token observeApplicationHide(Handler handler);
    // `window` must outlive the observer or have it removed first.
    static Token observeWindowResignKey(Window& window, Handler handler);
    static void removeObserver(Token token);

    static bool isApplicationActive();
};

}  // namespace plat

namespace plat::synth {
// The application losing its active state, as the window system reports it.
void resignApplicationActive();
void becomeApplicationActive();
// The platform hiding the application.
void hideApplication();
}  // namespace plat::synth
