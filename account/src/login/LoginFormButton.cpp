#include "account/login/LoginFormButton.h"

#include "account/login/KeyViewLoop.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"

namespace lumoro {
namespace {

const plat::Color kDisabledFill = plat::Color::rgb255(174, 174, 174);
const plat::Color kFocusRing = plat::Color::rgb255(29, 128, 204);

}  // namespace

void LoginFormButton::setTitle(std::string title) {
    title_ = std::move(title);
    setNeedsDisplay(true);
}

void LoginFormButton::setTitleFont(const plat::Font& font) {
    font_ = font;
    setNeedsDisplay(true);
}

void LoginFormButton::setTitleColor(const plat::Color& color) {
    titleColor_ = color;
    setNeedsDisplay(true);
}

void LoginFormButton::setFillColor(const plat::Color& color) {
    fillColor_ = color;
    setNeedsDisplay(true);
}

void LoginFormButton::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    setNeedsDisplay(true);
}

void LoginFormButton::setEnabled(bool enabled) {
    enabled_ = enabled;
    plat::Window* w = window();
    if (!enabled && w && w->firstResponder() == this) w->makeFirstResponder(nullptr);
    setNeedsDisplay(true);
}

void LoginFormButton::performClick() {
    if (!enabled_ || isHiddenOrHasHiddenAncestor() || !action_) return;
    Action action = action_;  // the action may replace the button's own
    action();
}

bool LoginFormButton::becomeFirstResponder() {
    focused_ = true;
    setNeedsDisplay(true);
    return true;
}

bool LoginFormButton::resignFirstResponder() {
    focused_ = false;
    setNeedsDisplay(true);
    return true;
}

void LoginFormButton::mouseDown(const plat::Event&) { performClick(); }

void LoginFormButton::keyDown(const plat::Event& e) {
    switch (e.keyCode) {
        case plat::KeyCode::Space:
        case plat::KeyCode::Return:
        case plat::KeyCode::KeypadEnter: performClick(); return;
        case plat::KeyCode::Tab:
            if (loop_) loop_->advance(this, (e.modifierFlags & plat::ModifierFlag::Shift) != 0);
            return;
        default: OVView::keyDown(e);
    }
}

void LoginFormButton::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (!context) return;
    plat::Rect area = bounds();
    context->fillRoundedRect(area, cornerRadius_, enabled_ ? fillColor_ : kDisabledFill);
    if (focused_) {
        plat::Rect ring{{area.origin.x + 1, area.origin.y + 1}, {area.size.width - 2, area.size.height - 2}};
        context->strokeRoundedRect(ring, std::max(0.0, cornerRadius_ - 1), kFocusRing, 2);
    }
    plat::Size text = font_.sizeOfText(title_);
    plat::Rect titleRect{{area.origin.x, area.origin.y + (area.size.height - text.height) / 2},
                         {area.size.width, text.height}};
    context->drawText(title_, titleRect, {font_, titleColor_, plat::TextAlignment::Center});
}

}  // namespace lumoro
