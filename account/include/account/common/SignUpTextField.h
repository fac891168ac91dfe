#pragma once
// The text field of the sign-up forms: the kit's field that tells a delegate
// after every user edit and offers it each editing command first, and that
// passes Tab and Shift-Tab on to its next key view. Its placeholder also
// shows while it is being edited and still empty.

#include <memory>
#include <string>

#include "platform/ui/FieldEditor.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

class SignUpTextField;

class SignUpTextFieldDelegate {
public:
    virtual ~SignUpTextFieldDelegate() = default;
    virtual void controlTextDidChange(SignUpTextField& field) = 0;
    // True when the command is handled and the editor does nothing more.
    virtual bool doCommandBySelector(SignUpTextField& field, plat::FieldEditor& editor, const std::string& selector) {
        return false;
    }
};

class SignUpTextField : public OVTextField {
public:
    using OVTextField::OVTextField;

    // Held weakly: the delegate is the view that owns the field.
    void setEditingDelegate(const std::shared_ptr<SignUpTextFieldDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<SignUpTextFieldDelegate> editingDelegate() const { return delegate_.lock(); }
    void setNextKeyView(const std::shared_ptr<plat::View>& view) { nextKeyView_ = view; }
    std::shared_ptr<plat::View> nextKeyView() const { return nextKeyView_.lock(); }

    bool becomeFirstResponder() override;
    void setPlaceholderAttributedString(const plat::AttributedString& text) override;
    using OVTextField::setStringValue;
    void setStringValue(const std::string& utf8) override;
    void textDidChange() override;
    bool controlTextViewDoCommandBySelector(plat::FieldEditor& editor, const std::string& selector) override;

private:
    bool moveToNextKeyView();
    // The editor's placeholder view gets the text and shows while empty.
    void syncEditingPlaceholder();

    std::weak_ptr<SignUpTextFieldDelegate> delegate_;
    std::weak_ptr<plat::View> nextKeyView_;
};

}  // namespace lumoro
