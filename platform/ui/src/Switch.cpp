/*
 * Keeps an on/off state, draws it as a track with a knob and flips it on a click or the space key.
 * Both inputs go through toggle, which calls handler_ with the new state, whereas setOn changes
 * and redraws without calling it.
 */
#include "platform/ui/Switch.h"

#include <algorithm>

#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {
const Color kOnTrack = Color::rgb255(29, 128, 204);
const Color kOffTrack = Color::rgb255(204, 204, 204);
const Color kKnob = Color::white(1);
}  // namespace

Switch::Switch(Rect frame) : Control(frame) {}

void Switch::setOn(bool on, bool) {
    if (on_ == on) return;
    on_ = on;
    setNeedsDisplay(true);
}

void Switch::toggle() {
    if (!isEnabled()) return;
    setOn(!on_);
    if (handler_) handler_(on_);
}

void Switch::mouseDown(const Event&) {
    if (!isEnabled()) return;
    if (Window* w = window()) w->makeFirstResponder(this);
    toggle();
}

void Switch::keyDown(const Event& e) {
    if (isEnabled() && (e.keyCode == KeyCode::Space || e.characters == " ")) {
        toggle();
        return;
    }
    Control::keyDown(e);
}

void Switch::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsContext::current();
    if (!context) return;
    const Rect b = bounds();
    const double radius = b.height() / 2;
    // A disabled switch has the off colour even when on, so only the knob's side still tells its
    // state.
    context->fillRoundedRect(b, radius, on_ && isEnabled() ? kOnTrack : kOffTrack);
    const double side = std::max(0.0, b.height() - 4);
    // Two points stay free around the knob: in 40 by 24 its side is 20, with x 18 when on and 2
    // when off.
    const double x = on_ ? b.maxX() - 2 - side : b.minX() + 2;
    context->fillEllipse(Rect(x, b.minY() + 2, side, side), kKnob);
}

}  // namespace plat
