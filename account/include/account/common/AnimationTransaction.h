#pragma once
// A group of layer animations started together with one completion: the
// completion runs on the main queue once every animation of the group has
// stopped (finished, removed, or dropped with its layer), or within the
// commit when none could be added. Views that animate inside a transaction
// keep the kit's end-state rule (a fade's opacity, a move's origin).

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

namespace lumoro {

class AnimationTransaction {
public:
    explicit AnimationTransaction(std::function<void()> completion = {});
    AnimationTransaction(const AnimationTransaction&) = delete;
    AnimationTransaction& operator=(const AnimationTransaction&) = delete;

    // The kit's setAnimation (shared delegate, the view recorded) inside the group.
    void setAnimation(plat::View& view, const plat::AnimationPtr& animation, const std::string& key);
    // An animation added to the view's layer as it is, inside the group.
    void addAnimation(plat::View& view, const plat::AnimationPtr& animation, const std::string& key);
    void commit();

    struct State;

private:
    void track(const plat::AnimationPtr& animation);

    std::shared_ptr<State> state_;
};

}  // namespace lumoro
