#include "uikit/controls/OVTextButton.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Window.h"

namespace lumoro {

OVTextButton::OVTextButton(plat::Rect frame) : OVTextField(frame) {}

std::shared_ptr<OVTextButton> OVTextButton::make(plat::Rect frame) {
    auto button = std::make_shared<OVTextButton>(frame);
    button->initialize();
    return button;
}

void OVTextButton::initialize() {
    updateTrackingAreas();
    setBordered(false);
    setBezeled(false);
    setDrawsBackground(false);
    setEditable(false);
    setSelectable(false);
}

void OVTextButton::updateTrackingAreas() {
    if (trackingArea_) removeTrackingArea(trackingArea_);
    trackingArea_ = std::make_shared<plat::TrackingArea>(bounds(), kTrackingOptions, this);
    addTrackingArea(trackingArea_);
}

void OVTextButton::sizeToFit() {
    OVTextField::sizeToFit();
    const plat::Size title = attributedStringValue().size();
    const plat::Size fitted = frame().size;
    setFrameSize({std::max(fitted.width, std::ceil(title.width) + 2 * kTextInsetX),
                  std::max(fitted.height, std::ceil(title.height) + 2 * kTextInsetY)});
}

void OVTextButton::setTextColor(const plat::Color& color) {
    if (!disable_) normalColor_ = color;
    OVTextField::setTextColor(color);
}

void OVTextButton::setDisable(bool disable) {
    if (disable == disable_) return;
    disable_ = disable;
    if (!disable) {
        if (normalColor_) OVTextField::setTextColor(*normalColor_);
        return;
    }
    normalColor_ = textColor();
    if (disableColor_) OVTextField::setTextColor(*disableColor_);
}

void OVTextButton::mouseDown(const plat::Event& e) {
    if (disable_) return;
    if (tapBlock_) {
        // A copy, so a callback that replaces the block runs to its end.
        TapBlock tap = tapBlock_;
        tap();
        return;
    }
    OVTextField::mouseDown(e);
}

void OVTextButton::invalidateCursor() {
    if (plat::Window* w = window()) w->invalidateCursorRectsForView(this);
}

void OVTextButton::mouseEntered(const plat::Event& e) {
    OVTextField::mouseEntered(e);
    invalidateCursor();
}

void OVTextButton::mouseExited(const plat::Event& e) {
    OVTextField::mouseExited(e);
    invalidateCursor();
}

void OVTextButton::cursorUpdate(const plat::Event*) {}

std::shared_ptr<OVTextButton> OVTextButton::blueButton(const std::string& title, const plat::Font& font) {
    auto button = make();
    button->setStringValue(title);
    button->setWantsLayer(true);
    button->setFont(font);
    button->setTextColor(factoryTitleColor());
    button->sizeToFit();
    return button;
}

std::shared_ptr<OVTextButton> OVTextButton::standartUserProfileButtonWithTitle(const std::string& title) {
    return blueButton(title, plat::Font::named("Helvetica-Light", 15));
}

std::shared_ptr<OVTextButton> OVTextButton::standartUserProfileNavigationButtonWithTitle(const std::string& title) {
    auto button = blueButton(title, plat::Font::named("HelveticaNeue", 14));
    button->setFrameOrigin({0, 1});
    return button;
}

std::shared_ptr<OVTextButton> OVTextButton::standartMessageNavigationButtonWithTitle(const std::string& title) {
    auto button = blueButton(title, plat::Font::named("HelveticaNeue", 14));
    button->setFrameOrigin({0, 1});
    return button;
}

}  // namespace lumoro
