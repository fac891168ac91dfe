#pragma once
// The number field of the keypad panel: the kit's blue input field with a
// rounded frame drawn in one colour while it is being edited and in another
// otherwise, a hook for the Tab and Shift-Tab that end its editing, so the
// screen around it can move the keyboard focus on, and one for every edit
// the user makes.

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/Color.h"
#include "uikit/text/OVBlueInputTextField.h"

namespace lumoro {

class KeypadNumberField : public OVBlueInputTextField {
public:
    static constexpr double kFrameRadius = 4;

    explicit KeypadNumberField(plat::Rect frame = {}) : OVBlueInputTextField(frame) {}

    // The keypads' look: HelveticaNeue 13 for the number and the placeholder,
    // 7 points in from the left, a light grey placeholder, no bezel or focus ring.
    void useKeypadLook();
    void setActiveFieldColor(plat::Color color);
    void setInactiveFieldColor(plat::Color color);
    const std::optional<plat::Color>& activeFieldColor() const { return active_; }
    const std::optional<plat::Color>& inactiveFieldColor() const { return inactive_; }
    // The frame colour drawn now.
    std::optional<plat::Color> currentFieldColor() const;

    // Runs with true for Tab and false for Shift-Tab.
    void setTabHandler(std::function<void(bool forward)> handler) { tabHandler_ = std::move(handler); }

    // Runs after each edit the user makes (not after setStringValue).
    void setChangeHandler(std::function<void()> handler) { changeHandler_ = std::move(handler); }

    void textDidChange() override;
    void textDidEndEditing(int movement) override;
    void drawRect(const plat::Rect& dirty) override;

private:
    std::optional<plat::Color> active_;
    std::optional<plat::Color> inactive_;
    std::function<void(bool)> tabHandler_;
    std::function<void()> changeHandler_;
};

}  // namespace lumoro
