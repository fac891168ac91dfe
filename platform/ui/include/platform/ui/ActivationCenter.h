#pragma once
// Notices of the application losing its active state (the user went to
// another application) and of a window losing the keyboard. Observers run
// on the main thread; removing one from inside a notice is allowed.

#include <cstdint>
#include <functional>

namespace plat {

class Window;

class ActivationCenter {
public:
    using Token = uint64_t;
    using Handler = std::function<void()>;

    static Token observeApplicationResignActive(Handler handler);
    // `window` must outlive the observer or have it removed first.
    static Token observeWindowResignKey(Window& window, Handler handler);
    static void removeObserver(Token token);

    static bool isApplicationActive();
};

}  // namespace plat

namespace plat::synth {
// The application losing its active state, as the window system reports it.
void resignApplicationActive();
}  // namespace plat::synth
