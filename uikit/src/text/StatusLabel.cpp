/*
 * Builds a status label's text in grey 14-point Helvetica; the same grey is also passed on with
 * white as its selection colours.
 */
#include "uikit/text/StatusLabel.h"

namespace lumoro {

std::shared_ptr<OVMutableAttributedString> statusLabelText(const std::string& text) {
    const plat::Color grey = plat::Color::rgb255(161, 161, 161);
    plat::TextStyle style;
    style.foregroundColor = grey;
    style.font = plat::Font::named("Helvetica", 14);
    auto label = std::make_shared<OVMutableAttributedString>(plat::AttributedString(text, style));
    label->setSelectionColor(plat::Color::rgb255(255, 255, 255), grey);
    return label;
}

}  // namespace lumoro
