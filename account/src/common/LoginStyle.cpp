/*
 * Builds the login placeholders and drops a view's layer on screens whose backing scale is not 2.
 */
#include "account/common/LoginStyle.h"

#include "platform/ui/Application.h"

namespace lumoro::loginstyle {

plat::AttributedString placeholder(const std::string& text, plat::Color color) {
    plat::TextStyle style;
    style.font = helveticaLight(15);
    style.foregroundColor = color;
    return plat::AttributedString(text, style);
}

// An exact match: a scale of 3 counts as not Retina here.
bool isRetina() { return plat::mainScreenBackingScale() == 2; }

void dropLayerUnlessRetina(plat::View& view) {
    if (!isRetina()) view.setWantsLayer(false);
}

}  // namespace lumoro::loginstyle
