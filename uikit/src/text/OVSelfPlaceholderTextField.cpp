/*
 * Shows the placeholder as a subview of the field itself instead of inside the window's field
 * editor. Typed and assigned text both end in placePlaceholderView, which adds the view when the
 * text is empty and removes it otherwise.
 */
#include "uikit/text/OVSelfPlaceholderTextField.h"

namespace lumoro {

OVSelfPlaceholderTextField::OVSelfPlaceholderTextField(plat::Rect frame) : OVTextField(frame) {
    // Makes the base class skip placing its own placeholder in the field editor on focus.
    setPlaceHolderOnSelf(true);
    auto placeholder = std::make_shared<PlaceholderTextView>(bounds());
    placeholder->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    placeholderView(std::move(placeholder));
    placePlaceholderView();
}

void OVSelfPlaceholderTextField::placePlaceholderView() {
    const std::shared_ptr<PlaceholderTextView>& placeholder = placeholderView();
    if (!placeholder) return;
    // Checking the parent makes repeated calls harmless.
    const bool inField = placeholder->superview() == this;
    if (!stringValue().empty() && inField) placeholder->removeFromSuperview();
    else if (stringValue().empty() && !inField) addSubview(placeholder);
}

void OVSelfPlaceholderTextField::controlTextDidChange() {
    placePlaceholderView();
    if (didChangedValue_) didChangedValue_();
}

void OVSelfPlaceholderTextField::setStringValue(const std::string& utf8) {
    OVTextField::setStringValue(utf8);
    placePlaceholderView();
}

void OVSelfPlaceholderTextField::setAttributedStringValue(const plat::AttributedString& text) {
    OVTextField::setAttributedStringValue(text);
    placePlaceholderView();
}

}  // namespace lumoro
