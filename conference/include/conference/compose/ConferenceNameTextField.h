#pragma once
// A conference-name field that draws its own placeholder view while empty
// and runs `didChangedValue` after every change of its text.

#include <functional>
#include <memory>

#include "uikit/text/OVTextField.h"

namespace lumoro {

class ConferenceNameTextField : public OVTextField {
public:
    explicit ConferenceNameTextField(plat::Rect frame = {});
    static std::shared_ptr<ConferenceNameTextField> make(plat::Rect frame);

    const std::function<void()>& didChangedValue() const { return didChangedValue_; }
    void setDidChangedValue(std::function<void()> block) { didChangedValue_ = std::move(block); }

    // Shows the placeholder view exactly while the text is empty, then runs the callback.
    void controlTextDidChange();
    void textDidChange() override { controlTextDidChange(); }
    // Every change of the text, typed or set, brings the placeholder view in line.
    void setStringValue(const std::string& utf8) override;

private:
    void placePlaceholderView();
    std::function<void()> didChangedValue_;
};

}  // namespace lumoro
