#pragma once
// The typed input of the dial pad and the entry forms: an editable package
// text field. Screens set its placeholder title, placeholder font and colour,
// inset and focus ring on the package field; `placeholder` is only stored.
// Once outline colours are set, a rounded outline (radius 6) is drawn over
// the field in the one for its focus state.

#include <memory>
#include <optional>

#include "uikit/text/BTRTextField.h"

namespace lumoro {

class OVBlueInputTextField : public BTRTextField {
public:
    explicit OVBlueInputTextField(plat::Rect frame = {});
    static std::shared_ptr<OVBlueInputTextField> make(plat::Rect frame = {}) {
        return std::make_shared<OVBlueInputTextField>(frame);
    }

    const std::optional<plat::AttributedString>& placeholder() const { return placeholder_; }
    // Stores the string and asks for a redraw; nothing draws it.
    void setPlaceholder(const plat::AttributedString& placeholder);

    static constexpr double kOutlineRadius = 6;
    void setOutlineColors(std::optional<plat::Color> focused, std::optional<plat::Color> unfocused);
    const std::optional<plat::Color>& focusedOutlineColor() const { return focusedOutline_; }
    const std::optional<plat::Color>& unfocusedOutlineColor() const { return unfocusedOutline_; }
    // The colour drawn now: the focused one while the field is being edited.
    std::optional<plat::Color> currentOutlineColor() const;

    void drawRect(const plat::Rect& dirty) override;

private:
    std::optional<plat::AttributedString> placeholder_;
    std::optional<plat::Color> focusedOutline_;
    std::optional<plat::Color> unfocusedOutline_;
};

}  // namespace lumoro
