/*
 * Shows a controller's view in a popover window beside an anchor rectangle, with a second window
 * behind it for the shadow. showRelativeToRect picks the side, installs the monitors, builds both
 * windows and fades them in. Clicks, loss of focus, Escape and the hover check ask for closing,
 * and close() fades out and then detaches the windows. Both fades keep their ending in fadeEnd_,
 * which finishFade runs once, whether the timer got there or another step cut the fade short.
 * Callbacks rely on weak_from_this, so the object must be owned by a shared_ptr.
 */
#include "uikit/menus/OVMenuPopover.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"
#include "uikit/menus/OVLayerControl.h"
#include "uikit/menus/OVMenuController.h"
#include "uikit/menus/OVMenuPopoverClippingView.h"
#include "uikit/menus/OVMenuPopoverWindow.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

using plat::Point;
using plat::Rect;
using plat::RectEdge;
using plat::Size;

namespace {

bool containsRect(const Rect& outer, const Rect& inner) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

// Goes through window coordinates to screen coordinates: a rectangle at (10, 20) in a window whose
// content starts at (100, 200) ends at (110, 220).
Rect screenRectOf(plat::View& view, Rect rect) {
    Rect r = view.convertRectTo(rect, nullptr);
    if (plat::Window* window = view.window()) {
        const Point origin = window->contentRect().origin;
        r.origin.x += origin.x;
        r.origin.y += origin.y;
    }
    return r;
}

constexpr double kFadeStep = 1.0 / 60;

}  // namespace

std::shared_ptr<OVMenuPopover> OVMenuPopover::make(const plat::MenuPtr& menu) {
    std::shared_ptr<OVMenuPopover> popover(new OVMenuPopover);
    auto controller = OVMenuController::makeForMenu(menu);
    controller->setMenuPopover(popover);
    popover->contentViewController_ = controller;
    return popover;
}

OVMenuPopover::~OVMenuPopover() {
    // Cleans up directly instead of calling close(), whose completion locks a weak pointer and
    // would do nothing during destruction. A pending fade ending is dropped, not run.
    if (fadeTimer_) fadeTimer_->invalidate();
    removeEventMonitors();
    if (escapeMonitor_) plat::EventMonitor::removeMonitor(escapeMonitor_);
    closeWindowsNow();
}

void OVMenuPopover::setContentViewController(std::shared_ptr<OVViewController> controller) {
    contentViewController_ = std::move(controller);
}

plat::View* OVMenuPopover::contentView() const {
    return contentViewController_ ? contentViewController_->view().get() : nullptr;
}

// Places a popover of size s flush against the given side of r. For r spanning x 100 to 150 and a
// width of 101, centredX is 125 - 50 = 75, so an odd size on a whole-point middle still gives a
// whole-point origin. An unknown edge gives an empty rectangle.
Rect OVMenuPopover::frameForEdge(RectEdge edge, Rect r, Size s) {
    // Centred on the rectangle's middle; only the popover's half is floored.
    const double centredX = r.minX() + r.width() * 0.5 - std::floor(s.width / 2);
    const double centredY = r.minY() + r.height() * 0.5 - std::floor(s.height / 2);
    switch (edge) {
        case RectEdge::MinY: return {centredX, r.minY() - s.height, s.width, s.height};
        case RectEdge::MaxY: return {centredX, r.maxY(), s.width, s.height};
        case RectEdge::MinX: return {r.minX() - s.width, centredY, s.width, s.height};
        case RectEdge::MaxX: return {r.maxX(), centredY, s.width, s.height};
        default: return {};
    }
}

// Tries the side opposite the preferred one first, then the two sides of the other axis. From a
// preferred MinX the order is MinX, MaxX, MaxY, MinY, and then MaxY again. The result depends on
// both arguments, so the caller must pass the same preferred edge throughout.
RectEdge OVMenuPopover::nextEdge(RectEdge current, RectEdge preferred) {
    switch (current) {
        case RectEdge::MinX: return preferred == RectEdge::MaxX ? RectEdge::MaxY : RectEdge::MaxX;
        case RectEdge::MinY: return preferred == RectEdge::MaxY ? RectEdge::MaxX : RectEdge::MaxY;
        case RectEdge::MaxX: return preferred == RectEdge::MinX ? RectEdge::MaxY : RectEdge::MinX;
        case RectEdge::MaxY: return preferred == RectEdge::MinY ? RectEdge::MaxX : RectEdge::MinY;
        default: return current;
    }
}

std::pair<RectEdge, Rect> OVMenuPopover::chooseEdge(Rect anchor, Size contentSize, RectEdge preferred, Rect visible,
                                                   const OVMenuPopoverBackgroundViewClass& cls) {
    // The size is worked out anew for each edge, since the arrow band adds to the width on the
    // left and right sides and to the height on the others.
    auto frameFor = [&](RectEdge edge) {
        return frameForEdge(edge, anchor, cls.sizeForBackgroundViewWithContentSize(contentSize, edge));
    };
    RectEdge edge = preferred;
    // Four attempts already cover the four sides; the fifth repeats one that did not fit.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const Rect frame = frameFor(edge);
        if (containsRect(visible, frame)) return {edge, frame};
        edge = nextEdge(edge, preferred);
    }
    // Nowhere fits: the preferred side, pushed inside the visible frame.
    Rect frame = frameFor(preferred);
    // The maximum checks come last, so they win when the frame is larger than the screen area.
    // With a visible height of 0 to 800 and a frame 900 high, y becomes -100 and the upper edge
    // stays at 800.
    if (frame.minY() < visible.minY()) frame.origin.y = visible.minY();
    if (frame.minX() < visible.minX()) frame.origin.x = visible.minX();
    if (frame.maxY() > visible.maxY()) frame.origin.y = visible.maxY() - frame.height();
    if (frame.maxX() > visible.maxX()) frame.origin.x = visible.maxX() - frame.width();
    return {preferred, frame};
}

void OVMenuPopover::showRelativeToRect(Rect rect, plat::View& view, RectEdge preferred) {
    plat::Window* parent = view.window();
    plat::View* content = contentView();
    // Tested before any member changes, so a refused call leaves a popover that is already shown
    // as it was.
    if (!parent || !content) {
        LUM_LOG_ERROR("the positioning view is in no window or there is no content");
        return;
    }
    // A default rectangle stands for the whole view.
    if (rect == Rect()) rect = view.bounds();
    // Held weakly; closeCheck compares it with the view under a click.
    positioningView_ = view.weak_from_this();
    const Rect anchor = screenRectOf(view, rect);

    // Must be read before buildWindows resizes the content; close() puts this size back.
    originalViewSize_ = content->frame().size;
    const Size c = contentSize_ == Size() ? originalViewSize_ : contentSize_;
    const auto [edge, frame] =
        chooseEdge(anchor, c, preferred, plat::BorderlessWindow::visibleScreenFrame(parent), backgroundViewClass_);

    if (isShown()) {
        // On the same side the outline still applies, so both windows just move, and neither the
        // show blocks nor the monitors are touched again.
        if (backgroundView_ && edge == backgroundView_->popoverEdge()) {
            popoverWindow_->setFrame(frame);
            shadowWindow_->setFrame(frame);
            popoverWindow_->displayIfNeeded();
            shadowWindow_->displayIfNeeded();
            return;
        }
        // The outline belongs to one side, so a new side needs new windows. Ending the fade first
        // lets its pending callback run while the old windows still exist.
        finishFade();
        closeWindowsNow();
        popoverWindow_.reset();
    }

    if (willShowBlock) willShowBlock(*this);
    // An application-defined popover gets no click or focus monitors; the Escape monitor from
    // buildWindows is installed for every behavior.
    if (behavior_ != plat::PopoverBehavior::ApplicationDefined) installMonitors(*parent);
    buildWindows(frame, edge, anchor, c);

    if (animates_) {
        // Set before the windows are ordered in, or they would flash at their full alpha before
        // the fade.
        popoverWindow_->setAlphaValue(0);
        shadowWindow_->setAlphaValue(0);
    }
    // The shadow goes to the front first, so the popover window ends up above it.
    shadowWindow_->setParentWindow(parent);
    shadowWindow_->orderFront();
    popoverWindow_->setParentWindow(parent);
    popoverWindow_->orderFront();

    if (animates_) {
        // Captured weakly because the popover itself stores this callback in fadeEnd_; a strong
        // capture would be a cycle.
        fade(1.0, kShadowAlphaShown, [weak = weak_from_this()] {
            if (auto self = weak.lock(); self && self->didShowBlock) self->didShowBlock(*self);
        });
    } else if (didShowBlock) {
        didShowBlock(*this);
    }
}

void OVMenuPopover::installMonitors(plat::Window& parent) {
    // Drops the monitors of an earlier showing, so a click is not checked twice.
    removeEventMonitors();
    using namespace plat::EventMask;
    const bool transient = behavior_ == plat::PopoverBehavior::Transient;
    // Transient popovers react to the press. Semitransient ones wait for the release, when a press
    // on the parent window has already had its effect on key status.
    const uint64_t mask = transient ? (LeftMouseDown | RightMouseDown) : (LeftMouseUp | RightMouseUp);
    // The closures below own the popover, so it stays alive until removeEventMonitors releases
    // them. The destructor cannot be relied on for that, as it does not run while they hold it.
    auto self = shared_from_this();
    if (transient) {
        // No global monitor here: a click in another application shows up
        // as this application losing its active state.
        observers_.push_back(
            plat::ActivationCenter::observeApplicationResignActive([self] { self->appResignedActive(); }));
    } else {
        observers_.push_back(
            plat::ActivationCenter::observeWindowResignKey(parent, [self] { self->parentWindowResignedKeyNotice(); }));
    }
    transientEventMonitors_.push_back(
        plat::EventMonitor::addLocalMonitor(mask, [self](const plat::Event& e) -> std::optional<plat::Event> {
            self->closeCheck(e);
            // The event is passed on, so the click still reaches whatever it hit.
            return e;
        }));
}

void OVMenuPopover::buildWindows(Rect frame, RectEdge edge, Rect anchor, Size c) {
    plat::View* content = contentView();
    backgroundView_ = backgroundViewClass_.backgroundViewForContentSize(c, edge, anchor);
    content->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    // The content fills the background less the inset and the arrow band, and its autoresizing
    // mask keeps it fitted when the window is resized.
    content->setFrame(backgroundViewClass_.contentViewFrameForBackgroundFrame(backgroundView_->bounds(), edge));
    backgroundView_->addSubview(contentViewController_->view());

    popoverWindow_ = std::make_shared<OVMenuPopoverWindow>(frame);
    popoverWindow_->setPopover(weak_from_this());
    popoverWindow_->setOpaque(false);
    popoverWindow_->setContentView(backgroundView_);
    popoverWindow_->setCanBeKey(canBecomeKey_);

    // Escape closes the popover while its window has the keyboard.
    if (escapeMonitor_) plat::EventMonitor::removeMonitor(escapeMonitor_);
    // Holds the popover weakly, unlike the click monitors, because removeEventMonitors does not
    // remove this one: that is left to the end of close(), the next buildWindows or the
    // destructor.
    escapeMonitor_ = plat::EventMonitor::addLocalMonitor(
        plat::EventMask::KeyDown, [weak = weak_from_this()](const plat::Event& e) -> std::optional<plat::Event> {
            auto self = weak.lock();
            if (!self || !self->popoverWindow_ || e.window != self->popoverWindow_.get()) return e;
            if (e.keyCode != plat::KeyCode::Escape) return e;
            self->performClose();
            // Swallows the key, so nothing else handles the same Escape.
            return std::nullopt;
        });

    const Rect bounds = backgroundView_->bounds();
    auto clipping = std::make_shared<OVMenuPopoverClippingView>(bounds);
    auto shadowClipping = std::make_shared<OVMenuPopoverClippingView>(bounds);
    // One outline shapes both windows and both clipping views, so the shadow matches the popover
    // exactly.
    const plat::BezierPath outline = backgroundView_->newPopoverPathForEdge(edge, clipping->bounds());
    clipping->setClippingPath(outline);
    shadowClipping->setClippingPath(outline);
    // Added after the content, so it draws over it and can cut its corners.
    backgroundView_->addSubview(clipping);
    popoverWindow_->setShape(outline);

    shadowWindow_ = std::make_shared<OVMenuPopoverWindow>(frame);
    shadowWindow_->setOpaque(false);
    // The alpha for showing without animation; an animated showing resets it to 0 and fades to
    // kShadowAlphaShown.
    shadowWindow_->setAlphaValue(kShadowAlphaStill);
    auto shadowContent = OVView::make(bounds);
    shadowContent->addSubview(shadowClipping);
    shadowWindow_->setContentView(shadowContent);
    shadowWindow_->setShape(outline);
}

// Moves both windows from their current alpha to the given ones in timer steps, then runs done.
// The caller gets control back at once, with the fade still under way.
void OVMenuPopover::fade(double popoverAlpha, double shadowAlpha, std::function<void()> done) {
    // A fade still running ends now, at its end values, before this one starts.
    finishFade();
    // The fade stays tied to the windows it began with, even if the members are replaced, and does
    // not keep them alive.
    std::weak_ptr<OVMenuPopoverWindow> popoverWindow = popoverWindow_, shadowWindow = shadowWindow_;
    const double fromPopover = popoverWindow_ ? popoverWindow_->alphaValue() : 0;
    const double fromShadow = shadowWindow_ ? shadowWindow_->alphaValue() : 0;
    auto setAlphas = [=](double t) {
        if (auto w = popoverWindow.lock()) w->setAlphaValue(fromPopover + (popoverAlpha - fromPopover) * t);
        if (auto w = shadowWindow.lock()) w->setAlphaValue(fromShadow + (shadowAlpha - fromShadow) * t);
    };
    fadeEnd_ = [setAlphas, done] {
        setAlphas(1);
        if (done) done();
    };
    // Rounded up, with at least one step: a duration of 0.24 gives 14.4, so 15 steps, and t runs
    // 1/15, 2/15 up to 1. A zero or negative duration still ends through the timer, after one
    // step.
    const int total = std::max(1, int(std::ceil(std::max(fadeDuration_, 0.0) / kFadeStep)));
    auto steps = std::make_shared<int>(0);
    std::weak_ptr<OVMenuPopover> weak = weak_from_this();
    fadeTimer_ = plat::Timer::scheduled(kFadeStep, true, [weak, setAlphas, steps, total](plat::Timer&) {
        auto self = weak.lock();
        if (!self) return;
        const double t = std::min(1.0, double(++*steps) / total);
        setAlphas(t);
        if (t >= 1) self->finishFade();
    });
}

// Ends a running fade at its final alphas and runs its callback; with no fade pending it does
// nothing.
void OVMenuPopover::finishFade() {
    if (fadeTimer_) fadeTimer_->invalidate();
    fadeTimer_.reset();
    // Moved out and cleared before the call, because the callback may start a new fade or come
    // back here, and must not run twice.
    auto end = std::move(fadeEnd_);
    fadeEnd_ = nullptr;
    if (end) end();
}

// Decides whether a click closes the popover. The location is turned into screen coordinates to
// compare it with window frames; an event without a window is taken to be in them already.
void OVMenuPopover::closeCheck(const plat::Event& event) {
    if (!popoverWindow_) return;
    Point mouse = event.locationInWindow;
    if (event.window) {
        const Point origin = event.window->contentRect().origin;
        mouse = {origin.x + mouse.x, origin.y + mouse.y};
    }
    const bool inPopover = popoverWindow_->frame().contains(mouse);
    bool shouldClose = false;
    if (behavior_ == plat::PopoverBehavior::Transient) {
        shouldClose = !inPopover;
    } else if (behavior_ == plat::PopoverBehavior::Semitransient) {
        plat::Window* parent = popoverWindow_->parentWindow();
        const bool parentKey = parent && parent->isKeyWindow();
        // A semitransient popover closes only for a click in the content of its key parent window.
        // If that window had lost key status, the click that brings it back is spared: the flag is
        // still set here and is cleared on the next line, so the following click closes.
        shouldClose = parentKey && parent->contentRect().contains(mouse) && !inPopover && !parentWindowResignedKey_;
        if (parentKey) parentWindowResignedKey_ = false;
    }
    if (!shouldClose) return;
    // A click on the view that opened the popover leaves it to that view.
    // The hit test runs in the window the event belongs to.
    if (event.window && event.window->contentView()) {
        plat::View* hit = event.window->contentView()->hitTest(event.locationInWindow);
        if (hit && hit == positioningView()) return;
    }
    close();
}

// Starts closing and does nothing if the popover is not visible. When animated, the windows stay
// up until the fade has ended; otherwise everything is done on return, which
// OVMenuController::close() uses.
void OVMenuPopover::close() {
    if (!isShown()) return;
    removeEventMonitors();
    // An opening fade is completed first, so didShowBlock runs before willCloseBlock.
    finishFade();
    if (willCloseBlock) willCloseBlock(*this);
    std::weak_ptr<OVMenuPopover> weak = weak_from_this();
    std::weak_ptr<OVMenuPopoverWindow> popoverWindow = popoverWindow_, shadowWindow = shadowWindow_;
    auto completion = [weak, popoverWindow, shadowWindow] {
        auto self = weak.lock();
        if (!self) return;
        for (const auto& held : {shadowWindow, popoverWindow}) {
            auto window = held.lock();
            if (!window) continue;
            // Detached from the parent before closing, so the parent keeps no link to a closed
            // window.
            window->setParentWindow(nullptr);
            window->close();
        }
        if (self->escapeMonitor_) {
            plat::EventMonitor::removeMonitor(self->escapeMonitor_);
            self->escapeMonitor_ = 0;
        }
        if (self->didCloseBlock) self->didCloseBlock(*self);
        // Undoes the resizing from buildWindows, since the next showing reads this size as the
        // content's own.
        if (plat::View* content = self->contentView()) content->setFrameSize(self->originalViewSize_);
    };
    if (animates_) fade(0, 0, completion);
    else completion();
}

void OVMenuPopover::closeWindowsNow() {
    for (const auto& window : {shadowWindow_, popoverWindow_}) {
        if (!window) continue;
        window->setParentWindow(nullptr);
        window->close();
    }
}

// Closed windows remain in the members, so visibility has to be tested as well as existence.
bool OVMenuPopover::isShown() const { return popoverWindow_ && popoverWindow_->isVisible(); }

bool OVMenuPopover::isMouseInPopover() const {
    if (!popoverWindow_ || !popoverWindow_->contentView()) return false;
    // Asks for the pointer's present position, as the hover check runs from a delay with no event
    // at hand. With the pointer at (130, 240) and the frame at (100, 200), the point in the window
    // is (30, 40).
    const Point mouse = plat::EventMonitor::mouseLocation();
    const Rect frame = popoverWindow_->frame();
    const Point inWindow{mouse.x - frame.minX(), mouse.y - frame.minY()};
    plat::View* view = popoverWindow_->contentView();
    return view->bounds().contains(view->convertPointFromWindow(inWindow));
}

void OVMenuPopover::setHoverView(std::shared_ptr<OVLayerControl> control) {
    hoverView_ = std::move(control);
    if (!hoverView_) return;
    plat::EventMonitor::trackMouse();
    std::weak_ptr<OVMenuPopover> weak = weak_from_this();
    // The popover is passed as the target's owner too, so the control skips this action once the
    // popover is gone.
    hoverView_->addTarget(
        OVControlEvent::MouseExited,
        [weak](OVLayerControl& sender) {
            if (auto self = weak.lock()) self->hoverViewExit(sender);
        },
        weak);
}

// Polls after the pointer leaves the hover view: each delayed check closes the popover, stops, or
// schedules another check while the pointer is inside the popover. The delay gives the pointer
// time to cross from the control to the popover. Both objects are held until the check has run.
void OVMenuPopover::hoverViewExit(OVLayerControl& sender) {
    auto self = shared_from_this();
    auto keepSender = std::static_pointer_cast<OVLayerControl>(sender.shared_from_this());
    plat::dispatchMainAfter(kHoverExitDelay, [self, keepSender] {
        // Stopping is enough when the control is hovered again, because leaving it starts a new
        // round.
        if ((self->hoverView_ && self->hoverView_->isHovered()) || !self->isShown()) return;
        if (self->isMouseInPopover()) self->hoverViewExit(*keepSender);
        else self->close();
    });
}

// Also ends the strong hold that the monitor closures have on the popover. The lists are emptied,
// so a repeated call is harmless.
void OVMenuPopover::removeEventMonitors() {
    for (auto token : transientEventMonitors_) plat::EventMonitor::removeMonitor(token);
    transientEventMonitors_.clear();
    for (auto token : observers_) plat::ActivationCenter::removeObserver(token);
    observers_.clear();
}

void OVMenuPopover::appResignedActive() {
    if (behavior_ == plat::PopoverBehavior::Transient) close();
}

void OVMenuPopover::parentWindowResignedKeyNotice() {
    // Read and cleared by closeCheck on a later click.
    if (behavior_ == plat::PopoverBehavior::Semitransient) parentWindowResignedKey_ = true;
}

}  // namespace lumoro
