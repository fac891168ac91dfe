/*
 * Shakes a field 3 points to either side of its layer's position, within a caller's transaction or
 * in one of its own.
 */
#include "account/common/FieldShake.h"

#include "account/common/AnimationTransaction.h"
#include "uikit/animation/OVAnimations.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {

void addFieldShake(AnimationTransaction& transaction, plat::View& field) {
    prepareForAnimation(field);
    // Without a layer nothing is tracked, so shakeField's commit runs its completion at once,
    // before returning.
    if (!field.layer()) return;
    plat::Point at = field.layer()->position();
    transaction.setAnimation(field,
                             OVAnimations::shakeWithDuration(kFieldShakeDuration, {at.x - 3, at.y}, {at.x + 3, at.y}),
                             "position");
}

void shakeField(plat::View& field, std::function<void()> done) {
    AnimationTransaction transaction(std::move(done));
    addFieldShake(transaction, field);
    transaction.commit();
}

}  // namespace lumoro
