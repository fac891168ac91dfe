#pragma once
// A screen shown in a window of its own, in front of the application's
// windows, as a screen presents another "as a modal window". Presenting
// loads the screen, makes the window (titled, closable, as large as the
// screen's view, centred on the main screen) and shows it with the screen's appear calls; presenting it
// again after it was hidden shows the same window and screen again. Closing
// the window from its title bar dismisses it. The presenter keeps the
// returned object; the window goes when it is dismissed or released.
// Main thread only; it runs no nested event loop.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Window.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class OVModalWindow : public std::enable_shared_from_this<OVModalWindow> {
public:
    static std::shared_ptr<OVModalWindow> present(const std::shared_ptr<OVViewController>& screen,
                                                  const std::string& title);
    ~OVModalWindow();

    // Shows the window again (viewWillAppear, show, viewDidAppear); nothing while shown.
    void show();
    // Orders the window out (viewWillDisappear, viewDidDisappear); it can be shown again.
    void hide();
    // Hides and closes the window for good and runs the dismissal handler once.
    void dismiss();

    bool isShown() const { return shown_; }
    bool isDismissed() const { return dismissed_; }
    plat::Window* window() const { return window_.get(); }
    const std::shared_ptr<OVViewController>& screen() const { return screen_; }
    void setDismissHandler(std::function<void()> handler) { onDismiss_ = std::move(handler); }

private:
    OVModalWindow() = default;

    std::shared_ptr<OVViewController> screen_;
    std::unique_ptr<plat::Window> window_;
    std::function<void()> onDismiss_;
    bool shown_ = false;
    bool dismissed_ = false;
};

}  // namespace lumoro
