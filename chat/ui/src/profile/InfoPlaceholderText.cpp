/*
 * Styles a plain string as grey 13-point text, setting the font over just the range that
 * appendString gave back for it.
 */
#include "chat/ui/profile/InfoPlaceholderText.h"

namespace lumoro {

plat::Color infoPlaceholderColor() { return plat::Color::rgb255(161, 161, 161); }

OVMutableAttributedString infoPlaceholderText(const std::string& text) {
    OVMutableAttributedString attributed;
    const plat::TextRange range = attributed.appendString(text, infoPlaceholderColor());
    attributed.setFont(plat::Font::named("HelveticaNeue-Medium", 13), range);
    return attributed;
}

}  // namespace lumoro
