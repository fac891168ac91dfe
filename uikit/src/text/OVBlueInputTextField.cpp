#include "uikit/text/OVBlueInputTextField.h"

namespace lumoro {

OVBlueInputTextField::OVBlueInputTextField(plat::Rect frame) : BTRTextField(frame) { setEditable(true); }

void OVBlueInputTextField::setPlaceholder(const plat::AttributedString& placeholder) {
    placeholder_ = placeholder;
    setNeedsDisplay(true);
}

}  // namespace lumoro
