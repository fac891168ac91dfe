#pragma once
// A text field that shows its own placeholder view inside itself exactly
// while its text is empty, whether the text was typed or set by code, and
// runs `didChangedValue` after every change the user makes. The name fields
// of the compose screens are made of it.

#include <functional>
#include <memory>
#include <string>

#include "uikit/text/OVTextField.h"

namespace lumoro {

class OVSelfPlaceholderTextField : public OVTextField {
public:
    explicit OVSelfPlaceholderTextField(plat::Rect frame = {});

    const std::function<void()>& didChangedValue() const { return didChangedValue_; }
    void setDidChangedValue(std::function<void()> handler) { didChangedValue_ = std::move(handler); }

    // The user changed the text: the placeholder follows, then `didChangedValue` runs.
    void controlTextDidChange();
    void textDidChange() override { controlTextDidChange(); }
    // Text set by code moves the placeholder in or out too, without telling `didChangedValue`.
    using OVTextField::setStringValue;
    void setStringValue(const std::string& utf8) override;
    void setAttributedStringValue(const plat::AttributedString& text) override;

private:
    void placePlaceholderView();

    std::function<void()> didChangedValue_;
};

}  // namespace lumoro
