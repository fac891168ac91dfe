#include "FocusableTextButton.h"

#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro::callscreen {

void FocusableTextButton::fire() {
    if (disabled() || !target() || !selector()) return;
    auto action = selector();
    action();
}

bool FocusableTextButton::becomeFirstResponder() {
    focused_ = true;
    setNeedsDisplay(true);
    return true;
}

bool FocusableTextButton::resignFirstResponder() {
    focused_ = false;
    setNeedsDisplay(true);
    return true;
}

void FocusableTextButton::keyDown(const plat::Event& e) {
    if (e.keyCode == plat::KeyCode::Space || e.keyCode == plat::KeyCode::Return ||
        e.keyCode == plat::KeyCode::KeypadEnter) {
        fire();
        return;
    }
    OVButton::keyDown(e);
}

void FocusableTextButton::drawRect(const plat::Rect& dirty) {
    OVButton::drawRect(dirty);
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (context && focused_)
        context->strokeRoundedRect(bounds().insetBy(1, 1), 4, plat::Color::rgb255(29, 128, 204, 0.9), 2);
}

}  // namespace lumoro::callscreen
