#pragma once
// The application object: owns the toolkit, runs its event loop and makes
// that loop the main queue (plat::dispatchMain and friends). Its end drops
// the main queue, then waits for the global queue's tasks before the toolkit
// goes, so no task draws with a toolkit that has gone.

#include <functional>

namespace plat {

class Application {
public:
    // `argc` must outlive the application.
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* shared();

    int run();
    void terminate(int code = 0);

    // Runs the event loop until `condition` holds or `seconds` pass.
    bool runUntil(const std::function<bool()>& condition, double seconds);
    void runFor(double seconds);

    // Logical dots per inch the font sizes are converted with.
    double logicalDpi() const;

    // Runs `task` on the main thread whenever an application ends, while its
    // toolkit is still there (the last added runs first): a process-wide
    // cache that keeps views lets them go there, as their widgets cannot be
    // freed once the toolkit has gone.
    static void whenEnding(std::function<void()> task);

private:
    struct Impl;
    Impl* impl_;
};

// Pixels per point of the main screen.
double mainScreenBackingScale();

// Pixels per point of the densest screen attached (1 without the
// application): what artwork chosen once for every window should match.
double largestScreenBackingScale();

// Sounds the system alert beep (nothing without the application object).
void beep();
// How many times beep() has been asked for in this process.
unsigned long beepCount();

}  // namespace plat
