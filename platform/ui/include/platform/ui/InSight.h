#pragma once
// Whether a view can be seen as things stand: in a shown window that is not
// minimised, and neither it nor an ancestor hidden. An animation that only
// changes what is drawn checks it on its steps and stops out of sight,
// starting again at its next drawing, so it wakes nobody while unseen.

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace plat {

inline bool isInSight(const View& view) {
    const Window* shownIn = view.window();
    return shownIn && shownIn->isVisible() && !shownIn->isMiniaturized() && !view.isHiddenOrHasHiddenAncestor();
}

}  // namespace plat
