#pragma once
// A check box or radio cell of the settings window: a flat button whose
// title carries its mark; a click (or Space) flips a check box, selects a
// radio cell, and runs the action.
#include <functional>
#include <string>

#include "platform/ui/PushButton.h"

namespace lumoro {

class SettingsToggle : public plat::PushButton {
public:
    enum class Kind { CheckBox, Radio };
    SettingsToggle(Kind kind, plat::Rect frame, long tag = 0);

    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    bool state() const { return on_; }
    void setState(bool on);
    long tag() const { return tag_; }
    // Runs after the click changed the state.
    void setToggleAction(std::function<void(SettingsToggle&)> action) { toggleAction_ = std::move(action); }

private:
    void clicked();

    Kind kind_;
    long tag_;
    bool on_ = false;
    std::string text_;
    std::function<void(SettingsToggle&)> toggleAction_;
};

}  // namespace lumoro
