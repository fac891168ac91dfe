#include "calls/KeypadNumberField.h"

#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextField.h"

namespace lumoro {

void KeypadNumberField::useKeypadLook() {
    setFont(plat::Font::named("HelveticaNeue", 13));
    setPlaceholderFont(plat::Font::named("HelveticaNeue", 13));
    setTextInsetX(7);
    setPlaceholderTextColor(plat::Color::rgb255(200, 200, 200));
    setDrawsFocusRing(false);
    setBezeled(false);
}

void KeypadNumberField::setActiveFieldColor(plat::Color color) {
    active_ = color;
    setNeedsDisplay(true);
}

void KeypadNumberField::setInactiveFieldColor(plat::Color color) {
    inactive_ = color;
    setNeedsDisplay(true);
}

std::optional<plat::Color> KeypadNumberField::currentFieldColor() const {
    return currentEditor() ? active_ : inactive_;
}

void KeypadNumberField::textDidChange() {
    OVBlueInputTextField::textDidChange();
    if (changeHandler_) changeHandler_();
}

void KeypadNumberField::textDidEndEditing(int movement) {
    OVBlueInputTextField::textDidEndEditing(movement);
    if (!tabHandler_) return;
    if (movement == plat::TextMovement::Tab) tabHandler_(true);
    else if (movement == plat::TextMovement::Backtab) tabHandler_(false);
}

void KeypadNumberField::drawRect(const plat::Rect& dirty) {
    OVBlueInputTextField::drawRect(dirty);
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    const std::optional<plat::Color> colour = currentFieldColor();
    if (context && colour) context->strokeRoundedRect(bounds().insetBy(0.5, 0.5), kFrameRadius, *colour, 1);
}

}  // namespace lumoro
