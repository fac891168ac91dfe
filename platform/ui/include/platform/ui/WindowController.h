#pragma once
// A window controller: owns a window, loads it once, shows it, and is found
// again from its window.
#include <memory>

namespace plat {

class Window;

class WindowController {
public:
    explicit WindowController(std::unique_ptr<Window> window = nullptr);
    virtual ~WindowController();
    WindowController(const WindowController&) = delete;
    WindowController& operator=(const WindowController&) = delete;

    // The window; the first call runs loadWindow() and then windowDidLoad().
    Window* window();
    bool isWindowLoaded() const { return window_ != nullptr; }
    // Shows the window in front and makes it key.
    virtual void showWindow();

    virtual bool canCustomizeToolbar() const { return true; }
    // False keeps the key window from being taken by a window shown in code.
    virtual bool shouldResignKeyWindowWithoutUserInput() const { return true; }

    static WindowController* controllerForWindow(const Window* window);

protected:
    // Makes the window when none was given; the base makes none.
    virtual std::unique_ptr<Window> loadWindow() { return nullptr; }
    virtual void windowDidLoad() {}
    void setWindow(std::unique_ptr<Window> window);

private:
    std::unique_ptr<Window> window_;
};

}  // namespace plat
