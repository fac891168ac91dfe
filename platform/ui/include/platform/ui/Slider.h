#pragma once
// A horizontal slider between a minimum and a maximum: a track, the filled
// part up to the value and a round knob. Dragging the knob (or pressing on
// the track) moves the value; a continuous slider sends its action while it
// is dragged, another one when the mouse goes up. It takes the keyboard:
// the arrow keys move it by one step, Page Up and Page Down by a tenth of
// the range, Home and End to the ends; each key sends the action.
// Setting the value from code sends nothing.

#include <functional>

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace plat {

class Slider : public Control {
public:
    using Action = std::function<void(Slider&)>;

    explicit Slider(Rect frame = {});

    double minValue() const { return min_; }
    void setMinValue(double value);
    double maxValue() const { return max_; }
    void setMaxValue(double value);
    // Kept within the range.
    double doubleValue() const { return value_; }
    void setDoubleValue(double value);
    float floatValue() const { return static_cast<float>(value_); }
    // Truncated toward zero.
    int intValue() const { return static_cast<int>(value_); }
    void setIntValue(int value) { setDoubleValue(value); }
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool flag) { continuous_ = flag; }
    // One key press moves the value by this much (1 by default).
    double keyStep() const { return keyStep_; }
    void setKeyStep(double step) { keyStep_ = step; }

    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }

    // The knob's centre on the track for a value, and the value at a point of the view.
    double knobCentreX(double value) const;
    double valueAtX(double x) const;

    bool acceptsFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool hasKeyFocus() const { return focused_; }

    void mouseDown(const Event& e) override;
    void mouseDragged(const Event& e) override;
    void mouseUp(const Event& e) override;
    void keyDown(const Event& e) override;
    void drawRect(const Rect& dirty) override;

    static constexpr double kKnobDiameter = 16;
    static constexpr double kTrackHeight = 4;

private:
    void moveTo(double value, bool send);
    double xInView(const Event& e) const;

    double min_ = 0;
    double max_ = 1;
    double value_ = 0;
    double keyStep_ = 1;
    bool continuous_ = true;
    bool tracking_ = false;
    bool focused_ = false;
    Action action_;
};

}  // namespace plat
