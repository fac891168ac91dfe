/*
 * Shows a coloured strip naming the connection state, with growing dots for states other than
 * Connected and Updated. setState checks the number and posts to the main queue, where applyState
 * sets colour and text and then either shows the strip with its dots running or stops them and
 * asks for a delayed hide. Showing and hiding go through controller_, and isShown_ stops repeated
 * requests from reaching it. The dots timer drops itself while the view is out of sight, and the
 * next draw starts it again.
 */
#include "chat/ui/conversation/ConnectionStatusViewControllerView.h"

#include <array>
#include <mutex>

#include "foundation/LocalizedStringTable.h"
#include "foundation/LoopingUtils.h"
#include "platform/core/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/InSight.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {

namespace {

// States run from 0 to 6. kTextKeys and the colours in tables() share that order, so a new state
// needs an entry in both.
constexpr int kStateCount = 7;
constexpr const char* kDots = "...";

struct StateTables {
    std::array<std::string, kStateCount> texts;
    std::array<plat::Color, kStateCount> colors;
};

constexpr const char* kTextKeys[kStateCount] = {
    "Connecting.Connecting", "Connecting.Connected", "Connecting.WaitingNetwork", "Connecting.Updating",
    "Connecting.Updated",    "In a Voice Chat",      "In a Video Chat",
};

// Built once, on the first state change of any banner.
const StateTables& tables() {
    static std::once_flag once;
    static StateTables built;
    std::call_once(once, [] {
        const plat::Color colors[kStateCount] = {
            plat::Color::rgb255(232, 188, 93), plat::Color::rgb255(129, 211, 110), plat::Color::rgb255(255, 125, 112),
            plat::Color::rgb255(232, 188, 93), plat::Color::rgb255(129, 211, 110), plat::Color::rgb255(255, 0, 0),
            plat::Color::rgb255(255, 0, 0),
        };
        for (int i = 0; i < kStateCount; ++i) {
            built.texts[i] = LocalizedStringTable::lookup(kTextKeys[i]);
            built.colors[i] = colors[i];
        }
    });
    return built;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

ConnectionStatusViewControllerView::ConnectionStatusViewControllerView(plat::Rect frame, ConnectionStatusClock& clock)
    : OVView(frame), clock_(clock), origin_(frame) {}

void ConnectionStatusViewControllerView::initialize() {
    setIsFlipped(true);
    setWantsLayer(true);
    setAutoresizingMask(47);
    field_ = OVTextField::defaultTextField();
    field_->setBezeled(false);
    field_->setTextColor(plat::Color{1, 1, 1, 1});
    field_->setAutoresizingMask(5);
    field_->setFont(plat::Font::named("HelveticaNeue", 13));
    addSubview(field_);
    // Must differ from Connecting, or applyState would take the first state for an unchanged one
    // and leave the strip blank.
    state_ = kNoState;
    setState(Connecting);
}

std::string ConnectionStatusViewControllerView::textKeyForState(int32_t state) {
    return state >= 0 && state < kStateCount ? kTextKeys[state] : "";
}

plat::Color ConnectionStatusViewControllerView::colorForState(int32_t state) {
    return state >= 0 && state < kStateCount ? tables().colors[state] : plat::Color{0, 0, 0, 1};
}

void ConnectionStatusViewControllerView::setState(int32_t state) {
    if (state < 0 || state >= kStateCount) {
        LUM_LOG_WARN("connection banner: no state %d", state);
        return;
    }
    // Builds the tables on the calling thread, so applyState finds them ready on the main queue.
    tables();
    // Needs the view to be owned by a shared_ptr already; otherwise the lock below yields null and
    // the state change is lost.
    std::weak_ptr<plat::View> weak = weak_from_this();
    LoopingUtils::runOnMainQueueAsync([weak, state] {
        if (auto self = std::static_pointer_cast<ConnectionStatusViewControllerView>(weak.lock())) self->applyState(state);
    });
}

void ConnectionStatusViewControllerView::applyState(int32_t state) {
    // A repeated state leaves the dots and a pending hide as they are.
    if (state == state_) return;
    const int32_t old = state_;
    state_ = state;
    setBackgroundColor(tables().colors[state]);
    setString(tables().texts[state]);
    setNeedsDisplay(true);
    if (state == Updated || (old == Updated && state == Connected)) {
        hideAfter(kHideDelay, Updated);
        return;
    }
    if (!isShown_) show(true);
    if (state == Connected) hideAfter(kHideDelay, Connected);
    else startAnimation();
}

void ConnectionStatusViewControllerView::hideAfter(float seconds, int32_t state) {
    stopAnimation();
    std::weak_ptr<plat::View> weak = weak_from_this();
    clock_.after(seconds, [weak, state] {
        auto self = std::static_pointer_cast<ConnectionStatusViewControllerView>(weak.lock());
        // A hide that was asked for can't be cancelled, so it checks the state when it fires: if
        // Connected has gone back to Connecting within the delay, the strip stays up.
        if (self && self->state_ == state) self->hide(true);
    });
}

void ConnectionStatusViewControllerView::show(bool animated) {
    if (isShown_) return;
    isShown_ = true;
    if (controller_) controller_->showConnectionController(animated);
}

void ConnectionStatusViewControllerView::hide(bool animated) {
    if (!isShown_) return;
    isShown_ = false;
    if (controller_) controller_->hideConnectionController(animated);
}

void ConnectionStatusViewControllerView::setString(const std::string& text, bool update) {
    if (!field_) return;
    field_->setStringValue(text);
    field_->sizeToFit();
    // The dots pass false here, so the text isn't centred again and doesn't shift sideways as its
    // length changes.
    if (!update) return;
    setCenterByView(*field_, this);
    plat::Rect frame = field_->frame();
    frame.origin.y -= 2;
    field_->setFrame(frame);
}

void ConnectionStatusViewControllerView::startAnimation() {
    dotsWanted_ = true;
    // A running timer is kept, so going from Connecting to Updating doesn't break the rhythm of
    // the dots.
    if (animationTimer_) return;
    std::weak_ptr<plat::View> weak = weak_from_this();
    animationTimer_ = clock_.repeatEvery(kDotsInterval, [weak] {
        if (auto self = std::static_pointer_cast<ConnectionStatusViewControllerView>(weak.lock())) self->tick();
    });
}

void ConnectionStatusViewControllerView::stopAnimation() {
    dotsWanted_ = false;
    animationTimer_.reset();
}

// Adds one dot, first removing three if they are there: "Connecting.." becomes "Connecting...",
// and the next tick turns that into "Connecting.".
void ConnectionStatusViewControllerView::tick() {
    if (!plat::isInSight(*this)) {
        animationTimer_.reset();  // drawRect starts it again
        return;
    }
    if (!field_) return;
    std::string text = field_->stringValue();
    if (endsWith(text, kDots)) text.resize(text.size() - 3);
    text += ".";
    setString(text, false);
}

void ConnectionStatusViewControllerView::setFrame(const plat::Rect& frame) {
    OVView::setFrame(frame);
    // The field is centred for the old size, so it is placed again. It is still null if the frame
    // changes before initialize.
    if (field_) setString(field_->stringValue(), true);
}

void ConnectionStatusViewControllerView::drawRect(const plat::Rect& dirty) {
    ++paintCount_;
    if (dotsWanted_ && !animationTimer_) startAnimation();
    OVView::drawRect(dirty);
}

}  // namespace lumoro
