#pragma once
// The window of one call or meeting. It hosts the call screen and keeps a
// compact place at the top centre of the main screen: expanded (the session's
// `windowSize`, 600 by 140 while that is unset) while it is key or the pointer
// is on it; collapsed to a 600 by 22 strip when it resigns key, or 3 seconds
// after the pointer has left it, unless the pointer comes back first.
// Collapsed, the strip shows what a title bar would: the other party and the
// call's time (or its state before it is answered), and a click on it
// expands the window as key, as a click on a title bar makes it key; the
// window draws that strip itself, so it reads without a window manager too.
// Expanded by the pointer (not key), the line stays along the top edge
// until the window is key, as the title bar does.
// Frames here are the window's content rectangle in screen points, y up, the
// same rectangle the call screen resizes. Its title-bar close does nothing;
// the call screen ends it with realClose(). Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calls/CallScreenLinks.h"
#include "platform/ui/ActivationCenter.h"
#include "platform/ui/Timer.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/Window.h"

namespace lumoro {

class CallViewController;
class CollapsedCallStrip;
class sqlBase;

// The one-shot timers and the main screen the window places itself by;
// tests replace them to run the collapse by hand on a screen of their own.
class CallWindowEnvironment {
public:
    class Pending {
    public:
        virtual ~Pending() = default;
        virtual void invalidate() = 0;
    };
    virtual ~CallWindowEnvironment() = default;
    virtual std::shared_ptr<Pending> scheduleOnce(double seconds, std::function<void()> action) = 0;
    // The main screen's full frame (not its visible frame), y up.
    virtual plat::Rect mainScreenFrame() = 0;
    // Main-loop timers and the X display's main screen.
    static std::shared_ptr<CallWindowEnvironment> standard();
};

class CallWindow : public plat::Window {
public:
    static constexpr double kWidth = 600;
    static constexpr double kDefaultHeight = 140;
    static constexpr double kCollapsedHeight = 22;
    static constexpr double kTopGap = 10;
    // Between one call window's content and the next one's below it: room
    // for the window manager's title bar and a gap.
    static constexpr double kStackGap = 32;
    static constexpr double kCollapseDelaySeconds = 3.0;
    static constexpr int kOpenerLevel = plat::WindowLevel::PopUpMenu;

    // Creates the window and its call screen (with `user`, or none) on `context`.
    static std::shared_ptr<CallWindow> make(std::optional<CallParty> user, CallScreenContext context,
                                            CallScreenLinks links = CallScreenLinks::unlinked(),
                                            std::shared_ptr<CallWindowEnvironment> environment = {});
    ~CallWindow() override;

    const std::shared_ptr<CallViewController>& callViewController() const { return callViewController_; }
    void setCallViewController(std::shared_ptr<CallViewController> controller);
    bool hasCloseViewTimer() const { return closeViewTimer_ != nullptr; }

    // What every opener does once the screen knows its call: raises the
    // window to the openers' level (kept in front of the main window), shows
    // it as key (expanded) and centres it for an audio call.
    void presentForCall(bool hasVideo);
    // Makes the window key and shows it; runs windowDidBecomeKey().
    void showAsKey();
    // Centres the window on the main screen.
    void center();

    void windowDidBecomeKey();
    void windowDidResignKey();
    void mouseEntered(const plat::Event& e) override;
    void mouseExited(const plat::Event& e) override;
    // The collapse timer's action: collapses as a resign of key does.
    void closeView();

    // The title line shows: collapsed, or expanded under the pointer until the window is key.
    bool isCollapsed() const { return strip_ != nullptr; }
    // The strip's line: the other party, then "On hold" / "Held by the other
    // side" while the call is held, else the call's time or state.
    std::string collapsedTitle() const;
    // The strip while collapsed, else none.
    const std::shared_ptr<CollapsedCallStrip>& collapsedStrip() const { return strip_; }
    // The timers and main screen it was opened with: a call it leads to opens with the same.
    const std::shared_ptr<CallWindowEnvironment>& environment() const { return environment_; }

    // The frame for a size at the window's place in the stack: centred across
    // the top of the main screen, below the open call windows made before it
    // (each at its present height), so that none covers another.
    plat::Rect topCentreFrame(plat::Size size) const;
    // Puts the open call windows made after this one back at their places
    // (their sizes kept), after this one changed its height or closed.
    void restackFollowing() const;
    // `wanted` (a frame on `screen`) as it is, or moved beside the open call
    // windows when it would lie over one: below them, else right, else left of them.
    static plat::Rect besideOpenCallWindows(plat::Rect wanted, plat::Rect screen);

    // Ends the window (the screen's own exits close it the same way).
    void realClose();
    bool isClosed() const { return closed_; }

    // The windows of the calls in progress: a window stays here from its
    // creation until its call screen has finished.
    static std::vector<std::shared_ptr<CallWindow>>& openWindows();

private:
    CallWindow(sqlBase* store, std::shared_ptr<CallWindowEnvironment> environment);
    plat::Size expandedSize() const;
    // A shown window that keeps its place in the stack.
    bool holdsStackPlace() const;
    // The content rectangle set at the window's place, then the windows below it restacked.
    void placeAt(plat::Size size);
    void showStrip();
    void hideStrip();

    std::weak_ptr<CallWindow> self_;
    sqlBase* store_;
    std::shared_ptr<CallWindowEnvironment> environment_;
    std::shared_ptr<CallViewController> callViewController_;
    std::shared_ptr<CallWindowEnvironment::Pending> closeViewTimer_;
    plat::TrackingAreaPtr trackingArea_;
    std::shared_ptr<CollapsedCallStrip> strip_;
    std::shared_ptr<plat::Timer> stripTimer_;
    plat::ActivationCenter::Token resignKeyToken_ = 0;
    bool closed_ = false;
};

}  // namespace lumoro
