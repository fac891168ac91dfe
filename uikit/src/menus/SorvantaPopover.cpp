#include "uikit/menus/SorvantaPopover.h"

namespace lumoro {

void SorvantaPopover::showRelativeToRect(plat::Rect rect, plat::View& view, plat::RectEdge edge) {
    plat::Popover::showRelativeToRect(rect, view, edge);
    isShow_ = true;
}

void SorvantaPopover::close() {
    plat::Popover::close();
    isShow_ = false;
}

}  // namespace lumoro
