/*
 * A button that draws a check box or radio mark in front of its text and keeps the on state
 * itself.
 */
#include "account/tab/SettingsToggle.h"

namespace lumoro {

SettingsToggle::SettingsToggle(Kind kind, plat::Rect frame, long tag) : plat::PushButton(frame), kind_(kind), tag_(tag) {
    setAction([this] { clicked(); });
}

void SettingsToggle::setText(const std::string& text) {
    text_ = text;
    setState(on_);
}

void SettingsToggle::setState(bool on) {
    on_ = on;
    const char* mark = kind_ == Kind::CheckBox ? (on ? "\u2611 " : "\u2610 ") : (on ? "\u25C9 " : "\u25CB ");
    setTitle(mark + text_);
}

void SettingsToggle::clicked() {
    // A click never turns a radio off; its owner clears the others.
    setState(kind_ == Kind::CheckBox ? !on_ : true);
    if (toggleAction_) toggleAction_(*this);
}

}  // namespace lumoro
