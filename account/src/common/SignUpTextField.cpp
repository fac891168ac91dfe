/*
 * A text field that keeps the placeholder shown during editing in step with its text. Gaining
 * focus, a new placeholder, a new value and typing all lead to syncEditingPlaceholder. Key
 * commands go to the delegate first, then to the field's own Tab and Return handling, and last to
 * the base class.
 */
#include "account/common/SignUpTextField.h"

#include "platform/ui/Window.h"
#include "uikit/text/TextFieldAdditions.h"

namespace lumoro {

bool SignUpTextField::becomeFirstResponder() {
    // The base call must come first, since the sync does nothing without a current editor.
    bool answer = OVTextField::becomeFirstResponder();
    syncEditingPlaceholder();
    return answer;
}

void SignUpTextField::setPlaceholderAttributedString(const plat::AttributedString& text) {
    OVTextField::setPlaceholderAttributedString(text);
    syncEditingPlaceholder();
}

void SignUpTextField::setStringValue(const std::string& utf8) {
    OVTextField::setStringValue(utf8);
    syncEditingPlaceholder();
}

void SignUpTextField::syncEditingPlaceholder() {
    const auto& view = placeholderView();
    if (!view || !currentEditor()) return;
    const auto& placeholder = placeholderAttributedString();
    if (placeholder) view->setPlaceholderAttributedString(*placeholder);
    view->setHidden(!placeholder || placeholder->length() == 0 || !stringValue().empty());
}

void SignUpTextField::textDidChange() {
    syncEditingPlaceholder();
    if (auto delegate = delegate_.lock()) delegate->controlTextDidChange(*this);
}

bool SignUpTextField::controlTextViewDoCommandBySelector(plat::FieldEditor& editor, const std::string& selector) {
    if (auto delegate = delegate_.lock())
        if (delegate->doCommandBySelector(*this, editor, selector)) return true;
    // Tab and Shift-Tab both move to the same next view; if the move fails, the command falls
    // through to the base class.
    if ((selector == "insertTab:" || selector == "insertBacktab:") && moveToNextKeyView()) return true;
    // Return runs the field's action (the kit's text field would swallow it).
    if (selector == "insertNewline:" && action()) {
        // Calling a copy keeps the callable alive even if the action replaces itself while
        // running.
        Action run = action();
        run();
        return true;
    }
    return OVTextField::controlTextViewDoCommandBySelector(editor, selector);
}

bool SignUpTextField::moveToNextKeyView() {
    auto next = nextKeyView_.lock();
    plat::Window* w = window();
    if (!next || !w || !next->acceptsFirstResponder()) return false;
    if (!w->makeFirstResponder(next.get())) return false;
    if (auto* field = dynamic_cast<plat::TextField*>(next.get()))
        textfield::setSelectionRange(*field, {0, static_cast<int64_t>(plat::AttributedString::fromUtf8(field->stringValue()).size())});
    return true;
}

}  // namespace lumoro
