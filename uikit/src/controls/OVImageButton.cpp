#include "uikit/controls/OVImageButton.h"

#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

namespace {
const plat::Color kFocusRing = plat::Color::rgb255(29, 128, 204, 0.9);
}

OVImageButton::OVImageButton(plat::Rect frame) : OVLayerControl(frame) {}

void OVImageButton::setBackgroundImage(plat::ImagePtr image, State state) {
    if (image) images_[state] = std::move(image);
    else images_.erase(state);
    setNeedsDisplay(true);
}

plat::ImagePtr OVImageButton::backgroundImage(State state) const {
    auto found = images_.find(state);
    return found == images_.end() ? nullptr : found->second;
}

OVImageButton::State OVImageButton::currentState() const {
    if (isHighlighted()) return State::Pressed;
    if (isSelected()) return isHovered() ? State::SelectedHover : State::Selected;
    return isHovered() ? State::Hover : State::Normal;
}

plat::ImagePtr OVImageButton::currentImage() const {
    if (plat::ImagePtr image = backgroundImage(currentState())) return image;
    return backgroundImage(State::Normal);
}

void OVImageButton::removeAllHandlers() {
    pressHandlers_.clear();
    clickHandlers_.clear();
}

void OVImageButton::run(const std::vector<Handler>& handlers, OVImageButton& sender) {
    // A handler may remove the button or add handlers: run a copy, keep the button.
    auto keep = sender.weak_from_this().lock();
    auto copy = handlers;
    for (const auto& handler : copy) handler(sender);
}

void OVImageButton::press() {
    if (isEnabled()) run(pressHandlers_, *this);
}

void OVImageButton::click() {
    if (isEnabled()) run(clickHandlers_, *this);
}

void OVImageButton::activate() {
    byKeyboard_ = true;
    press();
    click();
}

bool OVImageButton::becomeFirstResponder() {
    focused_ = true;
    setNeedsDisplay(true);
    return true;
}

bool OVImageButton::resignFirstResponder() {
    focused_ = false;
    setNeedsDisplay(true);
    return true;
}

void OVImageButton::mouseDown(const plat::Event& e) {
    if (!isEnabled()) return;
    byKeyboard_ = false;
    pressedInside_ = true;
    OVLayerControl::mouseDown(e);
    press();
}

void OVImageButton::mouseUp(const plat::Event& e) {
    auto keep = weak_from_this().lock();
    const bool inside = bounds().contains(convertPointFromWindow(e.locationInWindow));
    const bool wasPressed = pressedInside_;
    pressedInside_ = false;
    OVLayerControl::mouseUp(e);
    if (wasPressed && inside) click();
}

void OVImageButton::keyDown(const plat::Event& e) {
    const bool activates = e.keyCode == plat::KeyCode::Space || e.keyCode == plat::KeyCode::Return ||
                           e.keyCode == plat::KeyCode::KeypadEnter;
    if (activates && isEnabled() && (e.modifierFlags & plat::ModifierFlag::Command) == 0) {
        activate();
        return;
    }
    OVLayerControl::keyDown(e);
}

void OVImageButton::drawRect(const plat::Rect& dirty) {
    OVLayerControl::drawRect(dirty);
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (!context) return;
    if (plat::ImagePtr image = currentImage()) image->drawInRect(*context, bounds());
    if (focused_) context->strokeRoundedRect(bounds().insetBy(1, 1), 5, kFocusRing, 2);
}

}  // namespace lumoro
