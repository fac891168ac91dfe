#include "account/common/AnimationTransaction.h"

#include "platform/core/MainQueue.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {

struct AnimationTransaction::State {
    std::function<void()> completion;
    int pending = 0;
    bool committed = false;

    void finishIfDone() {
        if (!committed || pending > 0 || !completion) return;
        // Run after the layer's own step: the completion may drop the layer.
        plat::dispatchMain([done = std::move(completion)] { done(); });
        completion = nullptr;
    }
};

namespace {

// Passes the events on to the animation's own delegate and counts the stop.
class TrackingDelegate : public plat::AnimationDelegate {
public:
    TrackingDelegate(plat::AnimationDelegatePtr inner, std::shared_ptr<AnimationTransaction::State> state)
        : inner_(std::move(inner)), state_(std::move(state)) {}
    void animationDidStart(plat::Animation& animation) override {
        if (inner_) inner_->animationDidStart(animation);
    }
    void animationDidStop(plat::Animation& animation, bool finished) override {
        if (inner_) inner_->animationDidStop(animation, finished);
        if (stopped_) return;
        stopped_ = true;
        --state_->pending;
        state_->finishIfDone();
    }

private:
    plat::AnimationDelegatePtr inner_;
    std::shared_ptr<AnimationTransaction::State> state_;
    bool stopped_ = false;
};

}  // namespace

AnimationTransaction::AnimationTransaction(std::function<void()> completion) : state_(std::make_shared<State>()) {
    state_->completion = std::move(completion);
}

void AnimationTransaction::setAnimation(plat::View& view, const plat::AnimationPtr& animation, const std::string& key) {
    if (!animation) return;
    lumoro::setAnimation(view, animation, key);
    track(animation);
}

void AnimationTransaction::addAnimation(plat::View& view, const plat::AnimationPtr& animation, const std::string& key) {
    if (!animation || !view.layer()) return;
    view.layer()->addAnimation(animation, key);
    track(animation);
}

void AnimationTransaction::track(const plat::AnimationPtr& animation) {
    ++state_->pending;
    animation->setDelegate(std::make_shared<TrackingDelegate>(animation->delegate(), state_));
}

void AnimationTransaction::commit() {
    state_->committed = true;
    if (state_->pending > 0) return;
    // Nothing animates: finish now, before anything else can begin on the
    // same views and find them half done.
    if (auto done = std::move(state_->completion)) done();
    state_->completion = nullptr;
}

}  // namespace lumoro
