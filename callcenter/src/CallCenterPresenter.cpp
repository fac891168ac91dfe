/*
 * Puts screens into sheets or modal windows and takes the windows down when the screens close. An
 * entry per shown screen owns the screen and its window; the close handler set on the screen ends
 * the presentation, and forget() drops the entry. Escape, an ended sheet, the title bar and
 * closeAll() all lead to the screen's close(), which acts only once.
 */
#include "callcenter/CallCenterPresenter.h"

#include "platform/core/MainQueue.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOrdering.h"
#include "uikit/screens/OVModalWindow.h"

namespace lumoro {

// A sheet presentation fills window, a modal one fills modal; the other stays null.
struct CallCenterPresenter::Entry {
    std::shared_ptr<CallCenterScreen> screen;
    std::unique_ptr<plat::Window> window;
    std::shared_ptr<OVModalWindow> modal;
};

CallCenterPresenter::CallCenterPresenter() = default;

CallCenterPresenter::~CallCenterPresenter() {
    // The handlers capture this presenter or a window it owns, so a screen that outlives it must
    // not run them.
    for (auto& entry : entries_)
        if (entry->screen) entry->screen->setCloseHandler(nullptr);
}

CallCenterPresenter& CallCenterPresenter::standard() {
    static CallCenterPresenter presenter;
    return presenter;
}

CallCenterPresenter& CallCenterContext::windows() const { return presenter ? *presenter : CallCenterPresenter::standard(); }

void CallCenterPresenter::forget(const CallCenterScreen* screen) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if ((*it)->screen.get() != screen) continue;
        // Dropped after the click or reply that closed it has run its course.
        plat::dispatchMain([kept = *it] {});
        entries_.erase(it);
        return;
    }
}

void CallCenterPresenter::presentSheet(const std::shared_ptr<CallCenterScreen>& screen, const OVViewController* over) {
    auto entry = std::make_shared<Entry>();
    entry->screen = screen;
    const plat::Rect frame = screen->view()->frame();
    entry->window = std::make_unique<plat::Window>(plat::Rect{{0, 0}, frame.size}, plat::WindowStyle::Titled);
    entry->window->setTitle(screen->title());
    entry->window->setContentView(screen->view());
    // Weak, so the window's callbacks do not keep the screen alive; the entry does that.
    std::weak_ptr<CallCenterScreen> cancelled = screen;
    // Escape closes the screen as its Cancel, Close or Done buttons do.
    entry->window->setCancelAction([cancelled] {
        if (auto shown = cancelled.lock(); shown && !shown->isClosed()) shown->close();
    });
    // Without a loaded view in a window, `over` cannot carry the sheet and the main window is used
    // instead.
    plat::Window* parent = over && over->isViewLoaded() ? const_cast<OVViewController*>(over)->view()->window() : nullptr;
    if (!parent) parent = plat::mainWindow();
    plat::Window* window = entry->window.get();
    std::weak_ptr<CallCenterScreen> weak = screen;
    entries_.push_back(entry);
    screen->viewWillAppear(false);
    // When the close handler itself ends the sheet, the screen is already marked closed and this
    // callback does nothing.
    const bool attached = parent && plat::Sheet::begin(*parent, *window, [weak](long) {
        if (auto shown = weak.lock(); shown && !shown->isClosed()) shown->close();
    });
    // With no parent, or if the sheet is not accepted, the screen gets a free-standing window, and
    // closing it skips Sheet::end.
    if (!attached) window->makeKeyAndOrderFront();
    if (plat::View* keys = screen->keyView()) window->makeFirstResponder(keys);
    screen->viewDidAppear(false);
    // forget() comes last because it gives up the entry that owns both the window and the screen
    // used in the steps before it.
    screen->setCloseHandler([this, window, attached, raw = screen.get()] {
        raw->viewWillDisappear(false);
        if (attached && plat::Sheet::parentOf(*window)) plat::Sheet::end(*window, 0);
        window->orderOut();
        raw->viewDidDisappear(false);
        forget(raw);
    });
}

void CallCenterPresenter::presentModal(const std::shared_ptr<CallCenterScreen>& screen) {
    auto entry = std::make_shared<Entry>();
    entry->screen = screen;
    entries_.push_back(entry);
    entry->modal = OVModalWindow::present(screen, screen->title());
    CallCenterScreen* raw = screen.get();
    OVModalWindow* modal = entry->modal.get();
    // The title bar's close button dismisses the window: the screen closes with it.
    modal->setDismissHandler([this, raw] {
        if (!raw->isClosed()) raw->close();
        forget(raw);
    });
    // A close begun by the screen becomes a dismissal; isClosed() is true by then, so the dismiss
    // handler does not call close() again.
    screen->setCloseHandler([modal] { modal->dismiss(); });
    if (plat::View* keys = screen->keyView(); keys && modal->window()) modal->window()->makeFirstResponder(keys);
}

std::vector<std::shared_ptr<CallCenterScreen>> CallCenterPresenter::shown() const {
    std::vector<std::shared_ptr<CallCenterScreen>> screens;
    for (const auto& entry : entries_) screens.push_back(entry->screen);
    return screens;
}

plat::Window* CallCenterPresenter::windowOf(const CallCenterScreen& screen) const {
    for (const auto& entry : entries_) {
        if (entry->screen.get() != &screen) continue;
        // A modal entry answers with its modal's window; a screen that is not shown gives null.
        return entry->window ? entry->window.get() : entry->modal ? entry->modal->window() : nullptr;
    }
    return nullptr;
}

void CallCenterPresenter::closeAll() {
    // Works on a copy because closing removes entries, and goes newest first so that a screen
    // opened over another closes before it.
    auto screens = shown();
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) (*it)->close();
}

}  // namespace lumoro
