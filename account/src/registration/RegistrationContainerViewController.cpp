/*
 * Draws two thin separators, 322 wide and flush with the right edge; on a 450-wide panel they
 * start at x = 128, each 15 below a name field.
 */
#include "account/registration/RegistrationContainerViewController.h"

#include "account/common/LoginStyle.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

void RegistrationContainerViewController::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (!context) return;
    double x = bounds().width() - 322;
    context->fillRect({x, 120, 322, 1}, loginstyle::lineColor());
    context->fillRect({x, 170, 322, 1}, loginstyle::lineColor());
}

}  // namespace lumoro
