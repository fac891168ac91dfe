#pragma once
// A basic animation that waits `delay` seconds after it is added before it
// plays its pass of `passDuration` seconds; until then the layer shows what
// it would without it. Its start callback runs when it is added, as for any
// animation, so a kit move or fade applies its end value at once.

#include <memory>
#include <string>

#include "platform/ui/Animation.h"

namespace lumoro {

class DelayedAnimation : public plat::BasicAnimation {
public:
    DelayedAnimation(std::string keyPath, double delay, double passDuration);
    // A copy of `animation` (values, timing, kit tags) that begins later.
    static std::shared_ptr<DelayedAnimation> from(const plat::BasicAnimation& animation, double delay);

    double delay() const { return delay_; }
    void sample(double elapsed, const ModelValue& model,
                std::map<std::string, plat::AnimationValue>& out) const override;

private:
    double delay_;
    double pass_;
};

}  // namespace lumoro
