/*
 * Turns mouse events into hover and press flags and runs the actions registered for the matching
 * event bits. The four setters share changeState, so handleStateChange runs only when a flag
 * really flips. The mouse handlers set the flag first and send the event after it, so an action
 * sees the new state.
 */
#include "uikit/menus/OVLayerControl.h"

namespace lumoro {

OVLayerControl::OVLayerControl(plat::Rect frame) : OVView(frame) {
    setWantsLayer(true);
    updateTrackingAreas();
}

void OVLayerControl::changeState(bool& state, bool value) {
    if (state == value) return;
    state = value;
    handleStateChange();
}

void OVLayerControl::setHovered(bool hovered) { changeState(hovered_, hovered); }
void OVLayerControl::setHighlighted(bool highlighted) { changeState(highlighted_, highlighted); }
void OVLayerControl::setSelected(bool selected) { changeState(selected_, selected); }
void OVLayerControl::setEnabled(bool enabled) { changeState(enabled_, enabled); }

void OVLayerControl::addTarget(unsigned events, Action action, std::weak_ptr<void> owner) {
    if (!action) return;
    // Remembers whether there was an owner at registration: a target added without one keeps
    // firing, while one whose owner has died since is skipped.
    const bool owned = !owner.expired();
    targets_.push_back({events, std::move(action), std::move(owner), owned});
}

void OVLayerControl::removeAllTargets() { targets_.clear(); }

void OVLayerControl::sendActionsForControlEvents(unsigned events) {
    // An action may add targets or remove this control: run on a copy and
    // keep the control alive meanwhile.
    auto keep = weak_from_this().lock();
    auto targets = targets_;
    for (const auto& target : targets) {
        // Events are bit masks, so one target can answer to several of them.
        if (!(target.events & events)) continue;
        if (target.owned && target.owner.expired()) continue;
        target.action(*this);
    }
}

void OVLayerControl::updateTrackingAreas() {
    // The old area goes first, so repeated calls leave a single area.
    if (trackingArea_) removeTrackingArea(trackingArea_);
    using namespace plat::TrackingOption;
    trackingArea_ =
        std::make_shared<plat::TrackingArea>(bounds(), MouseEnteredAndExited | ActiveAlways | InVisibleRect, this);
    addTrackingArea(trackingArea_);
}

void OVLayerControl::mouseEntered(const plat::Event&) {
    setHovered(true);
    sendActionsForControlEvents(OVControlEvent::MouseEntered);
}

void OVLayerControl::mouseExited(const plat::Event&) {
    setHovered(false);
    sendActionsForControlEvents(OVControlEvent::MouseExited);
}

void OVLayerControl::mouseDown(const plat::Event&) { setHighlighted(true); }

void OVLayerControl::mouseUp(const plat::Event& e) {
    // State handlers and actions may drop the last reference to the control, which is still used
    // below.
    auto keep = weak_from_this().lock();
    const bool inside = bounds().contains(convertPointFromWindow(e.locationInWindow));
    setHighlighted(false);
    if (inside) sendActionsForControlEvents(OVControlEvent::LeftMouseUpInside);
}

}  // namespace lumoro
