#pragma once
// A key-frame animation of one numeric key path that jumps from value to
// value: between key time i and key time i + 1 (fractions of one pass) it
// holds value i. Used to step a frame index through an animation's frames.

#include <string>
#include <vector>

#include "platform/ui/Animation.h"

namespace lumoro {

class DiscreteKeyframeAnimation : public plat::Animation {
public:
    explicit DiscreteKeyframeAnimation(std::string keyPath) : keyPath_(std::move(keyPath)) {}

    const std::string& keyPath() const { return keyPath_; }
    const std::vector<double>& values() const { return values_; }
    void setValues(std::vector<double> values) { values_ = std::move(values); }
    const std::vector<double>& keyTimes() const { return keyTimes_; }
    void setKeyTimes(std::vector<double> times) { keyTimes_ = std::move(times); }

    // The value held at `fraction` (0..1) of a pass.
    double valueAt(double fraction) const;
    void sample(double elapsed, const ModelValue& model, std::map<std::string, plat::AnimationValue>& out) const override;

private:
    std::string keyPath_;
    std::vector<double> values_;
    std::vector<double> keyTimes_;
};

}  // namespace lumoro
