#include "uikit/views/OVView.h"

#include "platform/ui/GraphicsContext.h"

namespace lumoro {

void OVView::setIsFlipped(bool flipped) {
    if (flipped_ == flipped) return;
    flipped_ = flipped;
    // Subviews sit at other pixels now; no redraw of this view is asked for.
    flippednessChanged();
}

void OVView::drawRect(const plat::Rect& dirty) {
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (backgroundColor_ && context) context->fillRect(dirty, *backgroundColor_);
    if (drawBlock_) drawBlock_();
}

}  // namespace lumoro
