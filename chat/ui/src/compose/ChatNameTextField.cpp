/*
 * Keeps a placeholder as a subview of the field only while the field's text is empty. Typing and
 * both text setters end in the same check, so the placeholder follows the text whichever way it
 * changes.
 */
#include "chat/ui/compose/ChatNameTextField.h"

namespace lumoro {

ChatNameTextField::ChatNameTextField(plat::Rect frame) : OVTextField(frame) {
    setPlaceHolderOnSelf(true);
    auto placeholder = std::make_shared<PlaceholderTextView>(bounds());
    placeholder->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    placeholderView(std::move(placeholder));
    placeholderFollowsText();
}

void ChatNameTextField::placeholderFollowsText() {
    const std::shared_ptr<PlaceholderTextView>& placeholder = placeholderView();
    if (!placeholder) return;
    // Comparing with the actual superview lets this run after every change without adding or
    // removing the view twice.
    const bool inField = placeholder->superview() == this;
    if (!stringValue().empty() && inField) placeholder->removeFromSuperview();
    else if (stringValue().empty() && !inField) addSubview(placeholder);
}

void ChatNameTextField::controlTextDidChange() {
    placeholderFollowsText();
    if (didChangedValue_) didChangedValue_();
}

void ChatNameTextField::setStringValue(const std::string& utf8) {
    // The base stores the text first, because the check reads it back through `stringValue()`.
    OVTextField::setStringValue(utf8);
    placeholderFollowsText();
}

void ChatNameTextField::setAttributedStringValue(const plat::AttributedString& text) {
    OVTextField::setAttributedStringValue(text);
    placeholderFollowsText();
}

}  // namespace lumoro
