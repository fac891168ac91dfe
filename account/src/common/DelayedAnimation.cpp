/*
 * A basic animation with its wait built in: it gives no value until the delay has passed, then
 * runs one pass.
 */
#include "account/common/DelayedAnimation.h"

#include <algorithm>
#include <any>

namespace lumoro {

DelayedAnimation::DelayedAnimation(std::string keyPath, double delay, double passDuration)
    : plat::BasicAnimation(std::move(keyPath)), delay_(delay), pass_(passDuration) {
    // The duration covers wait and pass: a delay of 0.5 and a pass of 0.2 make 0.7.
    setDuration(delay + passDuration);
}

std::shared_ptr<DelayedAnimation> DelayedAnimation::from(const plat::BasicAnimation& animation, double delay) {
    auto delayed = std::make_shared<DelayedAnimation>(animation.keyPath(), delay, animation.duration());
    delayed->setFromValue(animation.fromValue());
    delayed->setToValue(animation.toValue());
    delayed->setTimingFunction(animation.timingFunction());
    if (const std::any* type = animation.value("type")) delayed->setValue("type", *type);
    return delayed;
}

void DelayedAnimation::sample(double elapsed, const ModelValue& model,
                              std::map<std::string, plat::AnimationValue>& out) const {
    // During the wait the key path is left out of the result altogether.
    if (elapsed < delay_) return;
    // A pass of zero or less jumps straight to the end instead of dividing by it.
    double t = pass_ <= 0 ? 1 : std::clamp((elapsed - delay_) / pass_, 0.0, 1.0);
    out[keyPath()] = interpolate(plat::applyTiming(timingFunction(), t), model(keyPath()));
}

}  // namespace lumoro
