#include "uikit/controls/WhiteTitleButton.h"

namespace lumoro {

void WhiteTitleButton::awakeFromInterface() {
    plat::PushButton::awakeFromInterface();
    plat::TextStyle style;
    style.foregroundColor = plat::Color::white(1);
    style.alignment = int(plat::TextAlignment::Center);
    setAttributedTitle(plat::AttributedString(title(), style));
}

}  // namespace lumoro
