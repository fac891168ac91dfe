#include "account/signup/PBXLoginFooterView.h"

#include "platform/ui/GraphicsContext.h"

namespace lumoro {

void PBXLoginFooterView::drawRect(const plat::Rect& dirty) {
    if (plat::GraphicsContext* context = plat::GraphicsContext::current())
        context->fillRect(dirty, plat::Color::white(1, 0.4));
}

}  // namespace lumoro
