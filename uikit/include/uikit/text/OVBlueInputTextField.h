#pragma once
// The typed input of the dial pad and the entry forms: an editable package
// text field. Screens set its placeholder title, placeholder font and colour,
// inset and focus ring on the package field; `placeholder` is only stored.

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

private:
    std::optional<plat::AttributedString> placeholder_;
};

}  // namespace lumoro
