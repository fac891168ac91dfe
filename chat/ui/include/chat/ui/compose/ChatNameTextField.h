#pragma once
// A name field that shows its own placeholder view inside itself while it
// is empty, also for text set by code, and runs `didChangedValue` after
// every change the user makes. No screen of this system creates it: the
// group-creation screens use their own name inputs.

#include <functional>
#include <memory>
#include <string>

#include "uikit/text/OVTextField.h"

namespace lumoro {

class ChatNameTextField : public OVTextField {
public:
    explicit ChatNameTextField(plat::Rect frame = {});

    // The user changed the text: the placeholder follows, then `didChangedValue` runs.
    void controlTextDidChange();
    void textDidChange() override { controlTextDidChange(); }
    // Text set by code moves the placeholder in or out too, without telling `didChangedValue`.
    using OVTextField::setStringValue;
    void setStringValue(const std::string& utf8) override;
    void setAttributedStringValue(const plat::AttributedString& text) override;

    const std::function<void()>& didChangedValue() const { return didChangedValue_; }
    void setDidChangedValue(std::function<void()> handler) { didChangedValue_ = std::move(handler); }

private:
    void placeholderFollowsText();

    std::function<void()> didChangedValue_;
};

}  // namespace lumoro
