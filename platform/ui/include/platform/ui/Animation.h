#pragma once
// Basic and grouped property animations of layers. An animation plays over
// the layer's model value and is removed when it ends (unless told to stay),
// so the layer then shows its model value again.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/Geometry.h"

namespace plat {

class Animation;
class Layer;

using AnimationValue = std::variant<std::monostate, double, Point, Size, Rect>;

enum class TimingFunction { Default, Linear, EaseIn, EaseOut, EaseInEaseOut };
// Eased progress 0..1 for linear progress t 0..1.
double applyTiming(TimingFunction function, double t);

class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(Animation& animation) {}
    virtual void animationDidStop(Animation& animation, bool finished) {}
};
using AnimationDelegatePtr = std::shared_ptr<AnimationDelegate>;

class Animation {
public:
    virtual ~Animation() = default;

    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    // 0 plays once.
    double repeatCount() const { return repeatCount_; }
    void setRepeatCount(double count) { repeatCount_ = count; }
    bool autoreverses() const { return autoreverses_; }
    void setAutoreverses(bool flag) { autoreverses_ = flag; }
    TimingFunction timingFunction() const { return timing_; }
    void setTimingFunction(TimingFunction f) { timing_ = f; }
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool flag) { removedOnCompletion_ = flag; }

    // The animation keeps its delegate alive until it ends.
    const AnimationDelegatePtr& delegate() const { return delegate_; }
    void setDelegate(AnimationDelegatePtr d) { delegate_ = std::move(d); }

    // The animation's own key-value store.
    void setValue(const std::string& key, std::any value) { values_[key] = std::move(value); }
    const std::any* value(const std::string& key) const;
    int intValue(const std::string& key) const;  // 0 when absent or not a number

    // Time of one full play including repeats and reversals; the effective
    // duration of 0 is the default 0.25 s.
    double activeDuration() const;
    // Local progress 0..1 of a single pass at `elapsed` seconds.
    double progressAt(double elapsed) const;

    using ModelValue = std::function<AnimationValue(const std::string& keyPath)>;
    // The key paths this animation drives and their values at `elapsed`;
    // a missing from- or to-value is the layer's model value.
    virtual void sample(double elapsed, const ModelValue& model, std::map<std::string, AnimationValue>& out) const = 0;

private:
    double duration_ = 0;
    double repeatCount_ = 0;
    bool autoreverses_ = false;
    TimingFunction timing_ = TimingFunction::Default;
    bool removedOnCompletion_ = true;
    AnimationDelegatePtr delegate_;
    std::map<std::string, std::any> values_;
};
using AnimationPtr = std::shared_ptr<Animation>;

class BasicAnimation : public Animation {
public:
    explicit BasicAnimation(std::string keyPath) : keyPath_(std::move(keyPath)) {}
    static std::shared_ptr<BasicAnimation> make(std::string keyPath) {
        return std::make_shared<BasicAnimation>(std::move(keyPath));
    }
    const std::string& keyPath() const { return keyPath_; }
    const AnimationValue& fromValue() const { return from_; }
    const AnimationValue& toValue() const { return to_; }
    void setFromValue(AnimationValue v) { from_ = std::move(v); }
    void setToValue(AnimationValue v) { to_ = std::move(v); }

    void sample(double elapsed, const ModelValue& model, std::map<std::string, AnimationValue>& out) const override;
    // The value at eased progress p; a missing from-value starts at `model`.
    AnimationValue interpolate(double p, const AnimationValue& model) const;

private:
    std::string keyPath_;
    AnimationValue from_;
    AnimationValue to_;
};

class AnimationGroup : public Animation {
public:
    static std::shared_ptr<AnimationGroup> make() { return std::make_shared<AnimationGroup>(); }
    void setAnimations(std::vector<std::shared_ptr<BasicAnimation>> animations) { animations_ = std::move(animations); }
    const std::vector<std::shared_ptr<BasicAnimation>>& animations() const { return animations_; }
    void sample(double elapsed, const ModelValue& model, std::map<std::string, AnimationValue>& out) const override;

private:
    std::vector<std::shared_ptr<BasicAnimation>> animations_;
};

// The clock that drives every running animation, on the main thread. It
// ticks about 60 times a second while anything runs; tests may take the
// clock into their own hands and advance it step by step.
class AnimationEngine {
public:
    static AnimationEngine& shared();

    void useManualClock(bool manual);
    bool isManualClock() const { return manual_; }
    // Moves the manual clock on and runs one frame.
    void advance(double seconds);
    double now() const;

    size_t runningCount() const;
    // Frames run since start (each frame updates every running animation once).
    uint64_t frameCount() const { return frames_; }

    // Backend use: layers register their running animations.
    void layerStarted(const std::shared_ptr<Layer>& layer);
    void tick();

private:
    AnimationEngine() = default;
    void ensureTimer();

    bool manual_ = false;
    double manualTime_ = 0;
    uint64_t frames_ = 0;
    std::vector<std::weak_ptr<Layer>> layers_;
    struct TimerHolder;
    std::shared_ptr<TimerHolder> timer_;
};

}  // namespace plat
