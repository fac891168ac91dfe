#pragma once
// A radio button or check box: a push button whose title carries its mark
// before its label. A check box turns itself over when clicked, then runs
// its change action; a radio button only runs it (its group sets it).

#include <functional>
#include <string>

#include "platform/ui/PushButton.h"

namespace lumoro {

class ChoiceButton : public plat::PushButton {
public:
    enum class Kind { Radio, Check };
    ChoiceButton(plat::Rect frame, Kind kind, std::string label);

    const std::string& label() const { return label_; }
    bool isOn() const { return on_; }
    void setOn(bool on);
    void setChangeAction(std::function<void()> action) { change_ = std::move(action); }

private:
    void showTitle();
    Kind kind_;
    std::string label_;
    bool on_ = false;
    std::function<void()> change_;
};

}  // namespace lumoro
