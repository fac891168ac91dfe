#pragma once
// The sign-up forms' answer to refused input: the field gets a layer and
// shakes 3 points left and right (0.04 s a swing, four times there and
// back) in one animation group; `done` runs when the shake is over.

#include <functional>

#include "platform/ui/View.h"

namespace lumoro {

class AnimationTransaction;

inline constexpr float kFieldShakeDuration = 0.04f;

// Adds the shake of `field` to `transaction`.
void addFieldShake(AnimationTransaction& transaction, plat::View& field);
// Shakes one field on its own.
void shakeField(plat::View& field, std::function<void()> done);

}  // namespace lumoro
