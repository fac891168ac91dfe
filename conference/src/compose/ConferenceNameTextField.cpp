/*
 * Keeps a separate placeholder view inside a text field, present as a subview only while the text
 * is empty. User edits and setStringValue both go through placePlaceholderView.
 */
#include "conference/compose/ConferenceNameTextField.h"

namespace lumoro {

ConferenceNameTextField::ConferenceNameTextField(plat::Rect frame) : OVTextField(frame) {
    setPlaceHolderOnSelf(true);
}

std::shared_ptr<ConferenceNameTextField> ConferenceNameTextField::make(plat::Rect frame) {
    auto field = std::make_shared<ConferenceNameTextField>(frame);
    // The placeholder is attached here and not in the constructor, so fields should be created
    // through make.
    field->placeholderView(std::make_shared<PlaceholderTextView>(field->bounds()));
    field->placePlaceholderView();
    return field;
}

void ConferenceNameTextField::placePlaceholderView() {
    const auto& placeholder = placeholderView();
    if (!placeholder) return;
    if (stringValue().empty()) {
        // The parent is compared first so that repeated calls with empty text do not add the view
        // again.
        if (placeholder->superview() != this) addSubview(placeholder);
    } else if (placeholder->superview()) {
        placeholder->removeFromSuperview();
    }
}

void ConferenceNameTextField::controlTextDidChange() {
    placePlaceholderView();
    // The callback runs after the placeholder is settled, and may be unset.
    if (didChangedValue_) didChangedValue_();
}

void ConferenceNameTextField::setStringValue(const std::string& utf8) {
    OVTextField::setStringValue(utf8);
    placePlaceholderView();
}

}  // namespace lumoro
