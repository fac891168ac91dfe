#include "uikit/lists/CollectionScrollView.h"

#include "platform/ui/Event.h"

namespace lumoro {

void CollectionScrollView::scrollWheel(const plat::Event& e) {
    plat::ClipView* clip = contentView();
    plat::Point before = clip->bounds().origin;
    double dy = clip->isFlipped() ? -e.scrollDeltaY : e.scrollDeltaY;
    plat::Point requested{before.x - e.scrollDeltaX, before.y + dy};
    OVScrollView::scrollWheel(e);
    plat::Point constrained = clip->constrainScrollPoint(requested);
    if (requested.y <= constrained.y) return;
    // Past the end: show the overscroll to the clip view's observers, then
    // spring back to the end.
    clip->setBoundsOrigin({constrained.x, requested.y});
    clip->setFrame(clip->frame());
    clip->scrollToPoint(constrained);
}

}  // namespace lumoro
