#include "app/LeftView.h"

#include "platform/ui/GraphicsContext.h"

namespace lumoro {

void LeftView::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    if (plat::GraphicsContext* context = plat::GraphicsContext::current())
        context->fillRect({bounds().width() - kSeparatorWidth, 0, kSeparatorWidth, bounds().height()},
                          plat::Color::rgb255(244, 244, 244));
}

}  // namespace lumoro
