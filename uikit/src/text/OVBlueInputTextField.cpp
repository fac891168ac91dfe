/*
 * Strokes a rounded outline over the base field's drawing, in one colour while the field is edited
 * and another while it is not. A colour without a value means no outline in that state.
 */
#include "uikit/text/OVBlueInputTextField.h"

#include "platform/ui/GraphicsContext.h"

namespace lumoro {

OVBlueInputTextField::OVBlueInputTextField(plat::Rect frame) : BTRTextField(frame) { setEditable(true); }

void OVBlueInputTextField::setPlaceholder(const plat::AttributedString& placeholder) {
    placeholder_ = placeholder;
    setNeedsDisplay(true);
}

void OVBlueInputTextField::setOutlineColors(std::optional<plat::Color> focused, std::optional<plat::Color> unfocused) {
    focusedOutline_ = focused;
    unfocusedOutline_ = unfocused;
    setNeedsDisplay(true);
}

std::optional<plat::Color> OVBlueInputTextField::currentOutlineColor() const {
    return currentEditor() ? focusedOutline_ : unfocusedOutline_;
}

void OVBlueInputTextField::drawRect(const plat::Rect& dirty) {
    // The base draws first, since its background would otherwise cover the outline.
    BTRTextField::drawRect(dirty);
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    std::optional<plat::Color> outline = currentOutlineColor();
    if (!context || !outline) return;
    // Half a point in, a line one point wide stays within the bounds: at width 100 the path runs
    // from 0.5 to 99.5 and the line covers 0 to 100.
    context->strokeRoundedRect(bounds().insetBy(0.5, 0.5), kOutlineRadius, *outline, 1);
}

}  // namespace lumoro
