/*
 * A push button that acts as a check box or a radio button by putting a mark for its state in
 * front of its label.
 */
#include "callcenter/ChoiceButton.h"

namespace lumoro {

ChoiceButton::ChoiceButton(plat::Rect frame, Kind kind, std::string label)
    : plat::PushButton(frame), kind_(kind), label_(std::move(label)) {
    showTitle();
    // A click flips a check before the handler runs, so the handler sees the new state. A radio
    // stays as it was: its handler decides which button of the group is on.
    setAction([this] {
        if (kind_ == Kind::Check) setOn(!on_);
        if (change_) change_();
    });
}

void ChoiceButton::setOn(bool on) {
    on_ = on;
    showTitle();
}

void ChoiceButton::showTitle() {
    const char* mark = kind_ == Kind::Check ? (on_ ? "\xE2\x98\x91 " : "\xE2\x98\x90 ")
                                            : (on_ ? "\xE2\x97\x89 " : "\xE2\x97\x8B ");
    setTitle(mark + label_);
}

}  // namespace lumoro
