#pragma once
// An animation group for view frames, in the manner of the platform's
// animation context: frame sizes set through setFrameSize() while the group's
// change block runs move to their targets over the group's duration and
// timing; outside a group they are set at once. The frames follow the
// layer animation clock, so a test on the manual clock steps them too.

#include <functional>

#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

namespace lumoro {

class ViewFrameAnimation {
public:
    // Runs `changes` now; every setFrameSize() inside it animates with this
    // group; `completion` runs on the main thread when the group ends.
    static void runAnimationGroup(double duration, plat::TimingFunction timing, const std::function<void()>& changes,
                                  std::function<void()> completion);
    // True while a group's change block runs.
    static bool isGrouping();
    // The animating proxy's frame-size setter.
    static void setFrameSize(plat::View& view, plat::Size size);
};

}  // namespace lumoro
