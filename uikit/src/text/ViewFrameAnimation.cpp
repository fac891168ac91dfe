#include "uikit/text/ViewFrameAnimation.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/ui/Layer.h"

namespace lumoro {
namespace {

struct FrameChange {
    std::weak_ptr<plat::View> view;
    plat::Size from;
    plat::Size to;
};

std::vector<FrameChange>* gOpenGroup = nullptr;

void applyProgress(const std::vector<FrameChange>& changes, double p) {
    for (const auto& change : changes) {
        auto view = change.view.lock();
        if (!view) continue;
        plat::Size size{change.from.width + (change.to.width - change.from.width) * p,
                        change.from.height + (change.to.height - change.from.height) * p};
        view->setFrameSize(size);
    }
}

// Drives the frames from the animation clock: the engine samples it once a
// frame with the time since the group began.
class FrameTicker : public plat::Animation {
public:
    explicit FrameTicker(std::vector<FrameChange> changes) : changes_(std::move(changes)) {}
    void sample(double elapsed, const ModelValue&, std::map<std::string, plat::AnimationValue>&) const override {
        double total = duration() > 0 ? duration() : 0.25;
        applyProgress(changes_, plat::applyTiming(timingFunction(), std::clamp(elapsed / total, 0.0, 1.0)));
    }
    const std::vector<FrameChange>& changes() const { return changes_; }

private:
    std::vector<FrameChange> changes_;
};

class GroupEnd : public plat::AnimationDelegate {
public:
    GroupEnd(plat::LayerPtr clockLayer, std::function<void()> completion)
        : clockLayer_(std::move(clockLayer)), completion_(std::move(completion)) {}
    void animationDidStop(plat::Animation& animation, bool) override {
        applyProgress(static_cast<FrameTicker&>(animation).changes(), 1.0);
        auto completion = std::move(completion_);
        completion_ = nullptr;
        if (completion) completion();
        clockLayer_.reset();
    }

private:
    plat::LayerPtr clockLayer_;  // the engine only keeps a weak reference
    std::function<void()> completion_;
};

}  // namespace

bool ViewFrameAnimation::isGrouping() { return gOpenGroup != nullptr; }

void ViewFrameAnimation::setFrameSize(plat::View& view, plat::Size size) {
    if (!gOpenGroup) {
        view.setFrameSize(size);
        return;
    }
    gOpenGroup->push_back({view.weak_from_this(), view.frame().size, size});
}

void ViewFrameAnimation::runAnimationGroup(double duration, plat::TimingFunction timing,
                                           const std::function<void()>& changes, std::function<void()> completion) {
    std::vector<FrameChange> collected;
    std::vector<FrameChange>* outer = gOpenGroup;
    gOpenGroup = &collected;
    if (changes) changes();
    gOpenGroup = outer;

    auto clock = plat::Layer::make();
    auto ticker = std::make_shared<FrameTicker>(std::move(collected));
    ticker->setDuration(duration);
    ticker->setTimingFunction(timing);
    ticker->setDelegate(std::make_shared<GroupEnd>(clock, std::move(completion)));
    clock->addAnimation(ticker, "frames");
}

}  // namespace lumoro
