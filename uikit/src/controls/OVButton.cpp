#include "uikit/controls/OVButton.h"

#include <cmath>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Window.h"

namespace lumoro {

OVButton::OVButton(plat::Rect frame) : OVView(frame) {
    isHover_ = false;
    isPressed_ = false;
    trackingArea_ = std::make_shared<plat::TrackingArea>(bounds(), kTrackingOptions, this);
    addTrackingArea(trackingArea_);
    acceptCursor_ = true;
    cursorUpdate(nullptr);
}

void OVButton::setImage(plat::ImagePtr image, int state) {
    switch (state) {
        case 0: normalBackground = std::move(image); break;
        case 1: hoverBackground = std::move(image); break;
        case 2: pressedBackground = std::move(image); break;
        case 3: pressedHoverBackground = std::move(image); break;
        default: break;
    }
    setNeedsDisplay(true);
}

void OVButton::setTextColor(std::optional<plat::Color> color, int state) {
    switch (state) {
        case 0: normalTextColor = color; break;
        case 1: hoverTextColor = color; break;
        case 2: pressedTextColor = color; break;
        case 3: pressedHoverTextColor = color; break;
        case 4: disabledTextColor = color; break;
        default: break;
    }
}

void OVButton::setTarget(std::shared_ptr<void> target, Action selector) {
    selector_ = std::move(selector);
    target_ = std::move(target);
}

void OVButton::setTextOffset(plat::Size offset) {
    textOffset_ = offset;
    setNeedsDisplay(true);
}

void OVButton::invalidateCursor() {
    if (plat::Window* w = window()) w->invalidateCursorRectsForView(this);
}

void OVButton::setDisabled(bool disabled) {
    disabled_ = disabled;
    invalidateCursor();
    plat::Cursor::arrow().set();
    setNeedsDisplay(true);
}

void OVButton::setPressed(bool) {
    isPressed_ = true;
    setNeedsDisplay(true);
}

plat::TextAttributes OVButton::getAttributes() const {
    return {textFont_.value_or(plat::Font::systemFont(12)), bgColor_.value_or(plat::Color::black()),
            plat::TextAlignment::Center};
}

plat::Size OVButton::sizeOfText() const {
    if (!text_) return {};
    plat::Size s = getAttributes().font.sizeOfText(*text_);
    return {std::ceil(s.width), std::ceil(s.height)};
}

void OVButton::chooseStateLook() {
    plat::ImagePtr image;
    std::optional<plat::Color> color;
    if (disabled_) {
        image = normalBackground;
        color = disabledTextColor ? disabledTextColor : normalTextColor;
    } else if (isPressed_) {
        // A pressed button never falls back to the normal image.
        image = isHover_ && pressedHoverBackground ? pressedHoverBackground : pressedBackground;
        color = isHover_ && pressedHoverTextColor ? pressedHoverTextColor : pressedTextColor;
    } else {
        image = isHover_ && hoverBackground ? hoverBackground : normalBackground;
        color = isHover_ && hoverTextColor ? hoverTextColor : normalTextColor;
    }
    if (!color) color = normalTextColor ? normalTextColor : std::optional<plat::Color>(plat::Color::black());
    bgImage_ = image;
    bgColor_ = color;
}

void OVButton::setNeedsDisplay(bool flag) {
    chooseStateLook();
    OVView::setNeedsDisplay(flag);
}

void OVButton::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (!context) return;
    plat::Rect b = bounds();
    if (bgImage_) bgImage_->drawInRect(*context, b, b, plat::CompositeOp::SourceOver, 1.0);
    if (text_) {
        plat::Size ts = sizeOfText();
        double x = plat::roundPoint((b.width() - ts.width) / 2) + textOffset_.width;
        double y = plat::roundPoint((b.height() - ts.height) / 2) + textOffset_.height;
        context->drawText(*text_, plat::Rect(x, y, ts.width, ts.height), getAttributes());
    }
}

void OVButton::mouseEntered(const plat::Event& e) {
    OVView::mouseEntered(e);
    isHover_ = true;
    invalidateCursor();
    setNeedsDisplay(true);
}

void OVButton::mouseExited(const plat::Event& e) {
    OVView::mouseExited(e);
    isHover_ = false;
    setNeedsDisplay(true);
    invalidateCursor();
}

void OVButton::mouseDown(const plat::Event&) {
    // The click goes out on mouse-down, before the pressed look is drawn.
    if (!disabled_ && target_ && selector_) {
        auto action = selector_;
        action();
    }
    isPressed_ = true;
    setNeedsDisplay(true);
}

void OVButton::mouseUp(const plat::Event&) {
    isPressed_ = false;
    setNeedsDisplay(true);
}

void OVButton::updateTrackingAreas() {
    removeTrackingArea(trackingArea_);
    trackingArea_ = std::make_shared<plat::TrackingArea>(bounds(), kTrackingOptions, this);
    addTrackingArea(trackingArea_);
}

void OVButton::cursorUpdate(const plat::Event*) {
    if (disabled_ || !selector_ || !target_ || !acceptCursor_) return;
    plat::Cursor hand = plat::Cursor::pointingHand();
    hand.setOnMouseEntered(true);
    hand.set();
}

}  // namespace lumoro
