/*
 * Moves the controller's top button to the place composeButtonX() gives whenever the view is set
 * to the collapsed width or to 200; at widths in between the button stays put.
 */
#include "app/ExtendView.h"

#include <cmath>

#include "app/StandartViewController.h"

namespace lumoro {

void ExtendView::setFrame(const plat::Rect& frame) {
    OVView::setFrame(frame);
    if (!controller_ || !controller_->topButton()) return;
    const double width = frame.width();
    if (width != StandartViewController::kCollapsedWidth && width != 200) return;
    OVImageButton& button = *controller_->topButton();
    button.setFrameOrigin({controller_->composeButtonX(width), button.frame().minY()});
}

}  // namespace lumoro
