/*
 * Plays a list of numbers as steps, with no blending: sample turns elapsed time into a fraction of
 * one pass, and valueAt picks the value whose key time was reached last.
 */
#include "media/images/DiscreteKeyframeAnimation.h"

#include <algorithm>
#include <cmath>

namespace lumoro {

double DiscreteKeyframeAnimation::valueAt(double fraction) const {
    if (values_.empty()) return 0;
    size_t held = 0;
    for (size_t i = 0; i < keyTimes_.size() && i < values_.size(); ++i)
        if (keyTimes_[i] <= fraction) held = i;
    return values_[held];
}

void DiscreteKeyframeAnimation::sample(double elapsed, const ModelValue&,
                                       std::map<std::string, plat::AnimationValue>& out) const {
    // Linear time within the pass: key times already say when each value starts.
    const double pass = duration() > 0 ? duration() : 0.25;
    // Past the active duration the fraction is pinned to 1.0, where fmod could wrap it to 0. At
    // 2.5 s with passes of 2 s it is 0.5 / 2 = 0.25.
    const double fraction = elapsed >= activeDuration() ? 1.0 : std::fmod(std::max(0.0, elapsed), pass) / pass;
    out[keyPath_] = valueAt(fraction);
}

}  // namespace lumoro
