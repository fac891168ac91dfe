#pragma once
// The kit's drawn button as the call screen uses it for its text buttons
// (the keypad's call button, the share bar's stop button): it also takes the
// keyboard focus, shows a ring while it has it, and Space or Return fire
// its action as the mouse would.

#include "uikit/controls/OVButton.h"

namespace lumoro::callscreen {

class FocusableTextButton : public OVButton {
public:
    using OVButton::OVButton;

    // Fires the action (nothing while disabled).
    void fire();

    bool acceptsFirstResponder() const override { return !disabled() && !isHidden(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool hasKeyFocus() const { return focused_; }
    void keyDown(const plat::Event& e) override;
    void drawRect(const plat::Rect& dirty) override;

private:
    bool focused_ = false;
};

}  // namespace lumoro::callscreen
