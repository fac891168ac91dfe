/*
 * A horizontal slider driven by mouse and keys. Pointer positions become values through valueAtX,
 * and drawing turns the value back into a position with knobCentreX. Mouse and key input goes
 * through moveTo, which clamps by way of setDoubleValue and runs the action only if the value
 * really changed. Setting the value or a limit directly redraws when needed but does not run the
 * action.
 */
#include "platform/ui/Slider.h"

#include <algorithm>

#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {
const Color kTrack = Color::rgb255(200, 200, 200);
const Color kFilled = Color::rgb255(29, 128, 204);
const Color kKnob = Color::white(1);
const Color kKnobEdge = Color::rgb255(150, 150, 150);
const Color kFocus = Color::rgb255(29, 128, 204, 0.6);
}  // namespace

Slider::Slider(Rect frame) : Control(frame) {}

void Slider::setMinValue(double value) {
    min_ = value;
    // The limit set last wins: a minimum of 5 over a maximum of 3 makes both 5. This keeps min_ at
    // or below max_, as clamp requires, before the value is fitted to the new range.
    if (max_ < min_) max_ = min_;
    setDoubleValue(value_);
}

void Slider::setMaxValue(double value) {
    max_ = value;
    if (min_ > max_) min_ = max_;
    setDoubleValue(value_);
}

void Slider::setDoubleValue(double value) {
    const double kept = std::clamp(value, min_, max_);
    if (kept == value_) return;
    value_ = kept;
    setNeedsDisplay(true);
}

// The centre stays half a knob inside either end. With a knob of 20 in a width of 120, the value
// 25 in 0 to 100 lies at 10 + 0.25 * 100 = 35. An empty range puts the knob at the left.
double Slider::knobCentreX(double value) const {
    const double travel = std::max(0.0, bounds().width() - kKnobDiameter);
    const double span = max_ - min_;
    const double fraction = span > 0 ? (std::clamp(value, min_, max_) - min_) / span : 0;
    return bounds().minX() + kKnobDiameter / 2 + fraction * travel;
}

// The inverse of knobCentreX; points beyond the travel give the nearest limit. A view no wider
// than the knob has no travel to divide by and gives the minimum.
double Slider::valueAtX(double x) const {
    const double travel = bounds().width() - kKnobDiameter;
    if (travel <= 0) return min_;
    const double fraction = std::clamp((x - bounds().minX() - kKnobDiameter / 2) / travel, 0.0, 1.0);
    return min_ + fraction * (max_ - min_);
}

void Slider::moveTo(double value, bool send) {
    const double before = value_;
    setDoubleValue(value);
    if (send && action_ && value_ != before) action_(*this);
}

double Slider::xInView(const Event& e) const { return convertPointFromWindow(e.locationInWindow).x; }

bool Slider::becomeFirstResponder() {
    focused_ = true;
    setNeedsDisplay(true);
    return true;
}

bool Slider::resignFirstResponder() {
    focused_ = false;
    setNeedsDisplay(true);
    return true;
}

void Slider::mouseDown(const Event& e) {
    if (!isEnabled()) return;
    // Set only on an enabled slider, so drags and releases after a press on a disabled one are
    // ignored.
    tracking_ = true;
    if (Window* w = window()) w->makeFirstResponder(this);
    moveTo(valueAtX(xInView(e)), continuous_);
}

void Slider::mouseDragged(const Event& e) {
    if (!tracking_) return;
    moveTo(valueAtX(xInView(e)), continuous_);
}

void Slider::mouseUp(const Event& e) {
    if (!tracking_) return;
    tracking_ = false;
    moveTo(valueAtX(xInView(e)), continuous_);
    // A slider that isn't continuous stays silent during the drag and reports once here, even if
    // the value ended where it began.
    if (!continuous_ && action_) action_(*this);
}

void Slider::keyDown(const Event& e) {
    if (!isEnabled()) {
        Control::keyDown(e);
        return;
    }
    // A tenth of the range, but at least one key step: with a step of 1, the range 0 to 100 pages
    // by 10 and 0 to 5 by 1.
    const double page = std::max(keyStep_, (max_ - min_) / 10);
    switch (e.keyCode) {
        // Keys run the action at once whatever continuous_ says, as they have no release to wait
        // for.
        case KeyCode::LeftArrow:
        case KeyCode::DownArrow: moveTo(value_ - keyStep_, true); break;
        case KeyCode::RightArrow:
        case KeyCode::UpArrow: moveTo(value_ + keyStep_, true); break;
        case KeyCode::PageDown: moveTo(value_ - page, true); break;
        case KeyCode::PageUp: moveTo(value_ + page, true); break;
        case KeyCode::Home: moveTo(min_, true); break;
        case KeyCode::End: moveTo(max_, true); break;
        default: Control::keyDown(e); break;
    }
}

void Slider::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsContext::current();
    if (!context) return;
    const Rect b = bounds();
    const double midY = b.minY() + b.height() / 2;
    const double knobX = knobCentreX(value_);
    const Rect track(b.minX() + kKnobDiameter / 2, midY - kTrackHeight / 2, std::max(0.0, b.width() - kKnobDiameter),
                     kTrackHeight);
    context->fillRoundedRect(track, kTrackHeight / 2, kTrack);
    context->fillRoundedRect(Rect(track.minX(), track.minY(), knobX - track.minX(), kTrackHeight), kTrackHeight / 2,
                             isEnabled() ? kFilled : kTrack);
    // A low view shrinks the knob to its height, while the track and the travel still use the full
    // diameter.
    const double side = std::min(kKnobDiameter, b.height());
    const Rect knob(knobX - side / 2, midY - side / 2, side, side);
    // Painted from the largest ellipse to the smallest, so that the focus colour and the edge
    // remain visible as rings around the knob.
    if (focused_) context->fillEllipse(knob.insetBy(-2, -2), kFocus);
    context->fillEllipse(knob, kKnobEdge);
    context->fillEllipse(knob.insetBy(1, 1), kKnob);
}

}  // namespace plat
