#include "calls/CallWindow.h"

#include <algorithm>
#include <cmath>

#include "calls/CollapsedCallStrip.h"
#include "calls/CallViewController.h"
#include "calls/PlainPartyText.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/Timer.h"
#include "store/sqlBase.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {
namespace {

class MainLoopEnvironment : public CallWindowEnvironment {
    class MainLoopPending : public Pending {
    public:
        explicit MainLoopPending(std::shared_ptr<plat::Timer> timer) : timer_(std::move(timer)) {}
        void invalidate() override { timer_->invalidate(); }

    private:
        std::shared_ptr<plat::Timer> timer_;
    };

public:
    std::shared_ptr<Pending> scheduleOnce(double seconds, std::function<void()> action) override {
        return std::make_shared<MainLoopPending>(
            plat::Timer::scheduled(seconds, false, [action = std::move(action)](plat::Timer&) { action(); }));
    }
    plat::Rect mainScreenFrame() override { return plat::BorderlessWindow::mainScreenFrame(); }
};

// The default frame of an application window, which the tracking rectangle
// covers so that it holds the expanded window and the strip alike.
constexpr double kTrackingWidth = 735;
constexpr double kTrackingHeight = 600;

}  // namespace

std::shared_ptr<CallWindowEnvironment> CallWindowEnvironment::standard() {
    static const auto environment = std::make_shared<MainLoopEnvironment>();
    return environment;
}

CallWindow::CallWindow(sqlBase* store, std::shared_ptr<CallWindowEnvironment> environment)
    : plat::Window(plat::Rect(0, 0, kWidth, kDefaultHeight),
                   plat::WindowStyle::Titled | plat::WindowStyle::Closable | plat::WindowStyle::Miniaturizable),
      store_(store),
      environment_(std::move(environment)) {
    // A call ends by its own buttons, never by a stray Escape.
    setClosesOnEscape(false);
}

std::shared_ptr<CallWindow> CallWindow::make(std::optional<CallParty> user, CallScreenContext context,
                                             CallScreenLinks links,
                                             std::shared_ptr<CallWindowEnvironment> environment) {
    if (!environment) environment = CallWindowEnvironment::standard();
    std::shared_ptr<CallWindow> window(new CallWindow(context.store, std::move(environment)));
    window->self_ = window;
    openWindows().push_back(window);
    window->setTitle(LocalizedStringTable::lookup("App.Name"));
    // Starts with the pointer counted inside, so the first tracking event is an exit.
    window->trackingArea_ = std::make_shared<plat::TrackingArea>(
        plat::Rect(0, 0, kTrackingWidth, kTrackingHeight),
        plat::TrackingOption::MouseEnteredAndExited | plat::TrackingOption::ActiveAlways |
            plat::TrackingOption::AssumeInside,
        window.get());
    window->trackingArea_->setMouseInside(true);
    window->setContentRect(window->topCentreFrame({kWidth, kDefaultHeight}));
    auto screen = CallViewController::make(context, std::move(links));
    if (user) screen->setUser(std::move(user));
    window->setContentView(screen->view());
    window->contentView()->addTrackingArea(window->trackingArea_);
    window->setCallViewController(std::move(screen));
    std::weak_ptr<CallWindow> weak = window;
    window->resignKeyToken_ = plat::ActivationCenter::observeWindowResignKey(*window, [weak] {
        if (auto self = weak.lock()) self->windowDidResignKey();
    });
    return window;
}

CallWindow::~CallWindow() {
    plat::ActivationCenter::removeObserver(resignKeyToken_);
    if (stripTimer_) stripTimer_->invalidate();
    if (closeViewTimer_) closeViewTimer_->invalidate();
}

void CallWindow::setCallViewController(std::shared_ptr<CallViewController> controller) {
    callViewController_ = std::move(controller);
    if (!callViewController_) return;
    callViewController_->setCallWindow(self_.lock());
    // The screen and its window hold each other while the call lasts; when
    // the screen has finished the pair leaves the list of open windows and
    // the hold is broken on the next turn of the main queue.
    std::weak_ptr<CallWindow> weak = self_;
    callViewController_->setDidFinishHandler([weak] {
        plat::dispatchMain([weak] {
            auto self = weak.lock();
            if (!self) return;
            auto& open = openWindows();
            open.erase(std::remove(open.begin(), open.end(), self), open.end());
            if (self->callViewController_) self->callViewController_->setCallWindow(nullptr);
            self->callViewController_.reset();
        });
    });
}

std::vector<std::shared_ptr<CallWindow>>& CallWindow::openWindows() {
    static auto* const windows = new std::vector<std::shared_ptr<CallWindow>>();
    return *windows;
}

bool CallWindow::holdsStackPlace() const { return !closed_ && isVisible(); }

plat::Rect CallWindow::topCentreFrame(plat::Size size) const {
    plat::Rect screen = environment_->mainScreenFrame();
    double below = kTopGap;
    for (const auto& window : openWindows()) {
        if (window.get() == this) break;
        if (window && window->holdsStackPlace()) below += window->contentRect().size.height + kStackGap;
    }
    double x = std::round(screen.size.width / 2 - kWidth / 2);
    double y = std::round(screen.size.height - size.height - below);
    return plat::Rect(x, y, size.width, size.height);
}

void CallWindow::placeAt(plat::Size size) {
    setContentRect(topCentreFrame(size));
    restackFollowing();
}

void CallWindow::restackFollowing() const {
    bool after = false;
    for (const auto& window : openWindows()) {
        if (window.get() == this) {
            after = true;
            continue;
        }
        if (!after || !window || !window->holdsStackPlace()) continue;
        const plat::Rect now = window->contentRect();
        const plat::Rect placed = window->topCentreFrame(now.size);
        if (placed != now) window->setContentRect(placed);
    }
}

plat::Rect CallWindow::besideOpenCallWindows(plat::Rect wanted, plat::Rect screen) {
    std::vector<plat::Rect> taken;
    for (const auto& window : openWindows()) {
        if (!window || !window->holdsStackPlace()) continue;
        const plat::Rect content = window->contentRect();
        // With its title bar above it.
        taken.push_back(plat::Rect(content.origin.x, content.origin.y, content.size.width,
                                   content.size.height + kStackGap - kTopGap));
    }
    const auto free = [&](const plat::Rect& frame) {
        if (frame.origin.x < screen.origin.x || frame.origin.y < screen.origin.y ||
            frame.maxX() > screen.maxX() || frame.maxY() > screen.maxY())
            return false;
        return std::none_of(taken.begin(), taken.end(), [&](const plat::Rect& t) { return !t.intersection(frame).isEmpty(); });
    };
    if (taken.empty() || free(wanted)) return wanted;
    double lowest = screen.maxY(), left = screen.maxX(), right = screen.origin.x;
    for (const plat::Rect& t : taken) {
        lowest = std::min(lowest, t.origin.y);
        left = std::min(left, t.origin.x);
        right = std::max(right, t.maxX());
    }
    const plat::Size size = wanted.size;
    const double gap = kTopGap * 2;
    const plat::Rect candidates[] = {
        {wanted.origin.x, std::min(wanted.origin.y, lowest - gap - size.height), size.width, size.height},
        {right + gap, wanted.origin.y, size.width, size.height},
        {left - gap - size.width, wanted.origin.y, size.width, size.height},
    };
    for (const plat::Rect& candidate : candidates)
        if (free(candidate)) return candidate;
    return wanted;
}

plat::Size CallWindow::expandedSize() const {
    WindowSize stored = store_ ? store_->windowSize() : WindowSize{};
    if (stored.height != 0) return {stored.width, stored.height};
    return {kWidth, kDefaultHeight};
}

// The level is set before the window shows: a shown window changing its
// level is shown anew.
// An audio call's window is not centred, as a lone window would be: it keeps
// its place in the stack of call windows, so it covers no other call's.
void CallWindow::presentForCall(bool) {
    setLevel(kOpenerLevel);
    showAsKey();
    if (callViewController_)
        LUM_LOG_INFO("the call window with %s names its party \"%s\"", callViewController_->mCallPhone().c_str(),
                     plainPartyText(callViewController_->partyName()).c_str());
}

void CallWindow::showAsKey() {
    makeKeyAndOrderFront();
    windowDidBecomeKey();
}

void CallWindow::center() {
    plat::Rect screen = environment_->mainScreenFrame();
    plat::Rect frame = contentRect();
    setContentRect(plat::Rect(std::round(screen.origin.x + (screen.size.width - frame.size.width) / 2),
                              std::round(screen.origin.y + (screen.size.height - frame.size.height) / 2),
                              frame.size.width, frame.size.height));
}

void CallWindow::windowDidBecomeKey() {
    hideStrip();
    placeAt(expandedSize());
    if (contentView()) contentView()->setWantsLayer(true);
}

void CallWindow::windowDidResignKey() {
    if (closed_) return;
    placeAt({kWidth, kCollapsedHeight});
    if (contentView()) contentView()->setWantsLayer(true);
    showStrip();
}

std::string CallWindow::collapsedTitle() const {
    if (!callViewController_) return LocalizedStringTable::lookup("App.Name");
    const std::string peer = plainPartyText(callViewController_->partyName());
    // A held call says so rather than its time.
    const auto& status = callViewController_->statusTextField();
    const auto& hold = callViewController_->holdStateTextField();
    const std::string state = hold && !hold->stringValue().empty() ? hold->stringValue()
                              : status                               ? status->stringValue()
                                                                     : std::string();
    if (peer.empty()) return state;
    return state.empty() ? peer : peer + "  \u00B7  " + state;
}

// The strip lies over the collapsed content and follows the call's time
// once a second while it shows.
void CallWindow::showStrip() {
    plat::View* content = contentView();
    if (!content) return;
    if (!strip_) {
        strip_ = OVView::make<CollapsedCallStrip>(content->bounds());
        std::weak_ptr<CallWindow> weak = self_;
        strip_->setClickHandler([weak] {
            if (auto self = weak.lock()) self->showAsKey();
        });
    }
    strip_->setFrame(content->bounds());
    strip_->setDrawsLine(true);
    strip_->setText(collapsedTitle());
    strip_->removeFromSuperview();
    content->addSubview(strip_);
    if (stripTimer_) return;
    std::weak_ptr<CallWindow> weak = self_;
    stripTimer_ = plat::Timer::scheduled(1.0, true, [weak](plat::Timer&) {
        auto self = weak.lock();
        if (self && self->strip_) self->strip_->setText(self->collapsedTitle());
    });
}

void CallWindow::hideStrip() {
    if (stripTimer_) stripTimer_->invalidate();
    stripTimer_.reset();
    if (strip_) strip_->removeFromSuperview();
    strip_.reset();
}

void CallWindow::closeView() { windowDidResignKey(); }

// A timer that has fired stays held, so no new one starts until the pointer
// has come back in.
void CallWindow::mouseExited(const plat::Event&) {
    if (closeViewTimer_) return;
    std::weak_ptr<CallWindow> weak = self_;
    closeViewTimer_ = environment_->scheduleOnce(kCollapseDelaySeconds, [weak] {
        if (auto self = weak.lock()) self->closeView();
    });
}

void CallWindow::mouseEntered(const plat::Event&) {
    if (closeViewTimer_) {
        closeViewTimer_->invalidate();
        closeViewTimer_.reset();
    }
    // Expanded under the pointer but not key: the strip stays along the top
    // edge, as a title bar does, so a click meant for it makes the window
    // key instead of landing on the call screen; it draws no line there,
    // which would cover the party's name.
    const bool wasCollapsed = isCollapsed();
    placeAt(expandedSize());
    if (contentView()) contentView()->setWantsLayer(true);
    if (wasCollapsed && strip_ && contentView()) {
        const plat::Rect content = contentView()->bounds();
        strip_->setFrame({0, content.size.height - kCollapsedHeight, content.size.width, kCollapsedHeight});
        strip_->setDrawsLine(false);
    }
}

void CallWindow::realClose() {
    closed_ = true;
    hideStrip();
    close();
    restackFollowing();
}

}  // namespace lumoro
