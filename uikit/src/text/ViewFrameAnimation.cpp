#include "uikit/text/ViewFrameAnimation.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/Layer.h"

namespace lumoro {
namespace {

struct FrameChange {
    std::weak_ptr<plat::View> view;
    plat::Size from;
    plat::Size to;
    const plat::View* key = nullptr;  // the view's place in newestGroupOf, also once it is gone
    uint64_t group = 0;
};

std::vector<FrameChange>* gOpenGroup = nullptr;
uint64_t gGroups = 0;

// The newest group that changes each view's size: a group begun while an
// older one still moves the same view takes it over, so the older one's
// last steps and its end do not pull the view back.
std::map<const plat::View*, uint64_t>& newestGroupOf() {
    static auto* const groups = new std::map<const plat::View*, uint64_t>();
    return *groups;
}

void applyProgress(const std::vector<FrameChange>& changes, double p) {
    for (const auto& change : changes) {
        auto view = change.view.lock();
        if (!view) continue;
        const auto newest = newestGroupOf().find(change.key);
        if (newest != newestGroupOf().end() && newest->second != change.group) continue;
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
        const auto& changes = static_cast<FrameTicker&>(animation).changes();
        applyProgress(changes, 1.0);
        for (const auto& change : changes) {
            const auto newest = newestGroupOf().find(change.key);
            if (newest != newestGroupOf().end() && newest->second == change.group) newestGroupOf().erase(newest);
        }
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
    gOpenGroup->push_back({view.weak_from_this(), view.frame().size, size, &view});
}

void ViewFrameAnimation::runAnimationGroup(double duration, plat::TimingFunction timing,
                                           const std::function<void()>& changes, std::function<void()> completion) {
    std::vector<FrameChange> collected;
    std::vector<FrameChange>* outer = gOpenGroup;
    gOpenGroup = &collected;
    if (changes) changes();
    gOpenGroup = outer;
    const uint64_t group = ++gGroups;
    for (FrameChange& change : collected) {
        change.group = group;
        newestGroupOf()[change.key] = group;
    }

    auto clock = plat::Layer::make();
    auto ticker = std::make_shared<FrameTicker>(std::move(collected));
    ticker->setDuration(duration);
    ticker->setTimingFunction(timing);
    ticker->setDelegate(std::make_shared<GroupEnd>(clock, std::move(completion)));
    clock->addAnimation(ticker, "frames");
}

}  // namespace lumoro
