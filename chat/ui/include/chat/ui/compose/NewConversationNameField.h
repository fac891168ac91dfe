#pragma once
// The group-name field of the new-conversation popover: at most 34
// characters (longer typing or pastes are cut, control characters dropped);
// every change and Return or Enter are told to the screen.

#include <functional>
#include <memory>

#include "uikit/text/OVTextField.h"

namespace lumoro {

class NewConversationNameField : public OVTextField {
public:
    using OVTextField::OVTextField;
    std::function<void()> onChange;
    std::function<void()> onReturn;

    void textDidChange() override;
    bool controlTextViewDoCommandBySelector(plat::FieldEditor& editor, const std::string& selector) override;
};

}  // namespace lumoro
