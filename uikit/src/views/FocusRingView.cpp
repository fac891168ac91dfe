/*
 * Lays a ring over another view as its subview, resizing along with it. Moving to a new target
 * detaches the ring first; a null target just removes it.
 */
#include "uikit/views/FocusRingView.h"

#include "platform/ui/GraphicsContext.h"

namespace lumoro {

void FocusRingView::surround(plat::View* target) {
    if (target == superview()) return;
    // The old superview may let go of its reference here, so the caller must own the ring through
    // a shared_ptr for shared_from_this() to work below.
    removeFromSuperview();
    if (!target) return;
    setIgnoresMouseEvents(true);
    setFrame(target->bounds());
    setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    target->addSubview(shared_from_this());
}

void FocusRingView::drawRect(const plat::Rect&) {
    if (auto* context = plat::GraphicsContext::current())
        context->strokeRect(bounds().insetBy(kWidth / 2, kWidth / 2), kColor, kWidth);
}

}  // namespace lumoro
