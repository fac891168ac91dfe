#pragma once
// An on/off switch: a rounded track, blue while on and grey while off, with
// a round knob at the end of its state. A click (or Space while it has the
// keyboard) turns it over and calls the change handler with the new state;
// setting the state from code calls nothing. A disabled switch stays put.

#include <functional>

#include "platform/ui/View.h"

namespace plat {

class Switch : public Control {
public:
    using ChangeHandler = std::function<void(bool on)>;

    explicit Switch(Rect frame = {});

    bool isOn() const { return on_; }
    // `animated` is accepted for the callers' sake; the knob jumps.
    void setOn(bool on, bool animated = false);
    void setDidChangeHandler(ChangeHandler handler) { handler_ = std::move(handler); }
    const ChangeHandler& didChangeHandler() const { return handler_; }
    // Turns the switch over as a click does.
    void toggle();

    bool acceptsFirstResponder() const override { return isEnabled(); }
    void mouseDown(const Event& e) override;
    void keyDown(const Event& e) override;
    void drawRect(const Rect& dirty) override;

private:
    bool on_ = false;
    ChangeHandler handler_;
};

}  // namespace plat
