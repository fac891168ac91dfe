/*
 * Gives a text field a hand pointer while the mouse moves over it, an arrow when it leaves, and a
 * callback on a press.
 */
#include "uikit/text/OVClickTextFieldView.h"

#include "platform/ui/Cursor.h"

namespace lumoro {

void OVClickTextFieldView::awakeFromInterface() { replaceTrackingArea(); }

void OVClickTextFieldView::updateTrackingAreas() {
    plat::TextField::updateTrackingAreas();
    replaceTrackingArea();
}

void OVClickTextFieldView::replaceTrackingArea() {
    // The old area goes first; otherwise areas with outdated bounds would pile up with each
    // update.
    if (trackingArea_) removeTrackingArea(trackingArea_);
    trackingArea_ = std::make_shared<plat::TrackingArea>(bounds(), kTrackingOptions, this);
    addTrackingArea(trackingArea_);
}

void OVClickTextFieldView::mouseMoved(const plat::Event&) { plat::Cursor::pointingHand().set(); }

void OVClickTextFieldView::mouseExited(const plat::Event& e) {
    plat::TextField::mouseExited(e);
    plat::Cursor::arrow().set();
}

void OVClickTextFieldView::mouseDown(const plat::Event& e) {
    auto keep = weak_from_this().lock();  // the callback may take the field away
    plat::TextField::mouseDown(e);
    // Runs a copy, so the callback may replace or clear callback_ while it is running.
    if (Callback callback = callback_) callback();
}

}  // namespace lumoro
