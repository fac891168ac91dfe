/*
 * Computes animated values from elapsed time and steps the layers that are animating. An animation
 * turns elapsed time into progress, shapes it with its timing curve and writes an interpolated
 * value under its key path; groups pass the time on to their children. The engine holds weak
 * references to layers and steps them on each tick, driven by a 16 ms timer or, under the manual
 * clock, by advance(). The timer runs only while layers are registered.
 */
#include "platform/ui/Animation.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/ui/Layer.h"

namespace plat {

namespace {

// Bisection needs x(s) to rise with s, which holds for x1 and x2 between 0 and 1. Forty halvings
// narrow s to about 1e-12. The curve runs from (0, 0) to (1, 1), so the term for the start point
// drops out.
double cubicBezier(double t, double x1, double y1, double x2, double y2) {
    // Solve x(s) = t for s by bisection, then return y(s).
    auto bez = [](double s, double a, double b) {
        double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (bez(s, x1, x2) < t) lo = s;
        else hi = s;
    }
    return bez(s, y1, y2);
}

template <typename T>
T lerp(const T& a, const T& b, double p);
template <>
double lerp(const double& a, const double& b, double p) { return a + (b - a) * p; }
template <>
Point lerp(const Point& a, const Point& b, double p) { return {lerp(a.x, b.x, p), lerp(a.y, b.y, p)}; }
template <>
Size lerp(const Size& a, const Size& b, double p) { return {lerp(a.width, b.width, p), lerp(a.height, b.height, p)}; }
template <>
Rect lerp(const Rect& a, const Rect& b, double p) { return {lerp(a.origin, b.origin, p), lerp(a.size, b.size, p)}; }

}  // namespace

double applyTiming(TimingFunction function, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (function) {
        case TimingFunction::Linear: return t;
        case TimingFunction::EaseIn: return cubicBezier(t, 0.42, 0, 1, 1);
        case TimingFunction::EaseOut: return cubicBezier(t, 0, 0, 0.58, 1);
        case TimingFunction::EaseInEaseOut: return cubicBezier(t, 0.42, 0, 0.58, 1);
        case TimingFunction::Default: return cubicBezier(t, 0.25, 0.1, 0.25, 1);
    }
    return t;
}

const std::any* Animation::value(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

// Accepts a stored int, long or double; a double loses its fraction, so 2.9 gives 2. A missing key
// or another type gives 0, the same as a stored 0.
int Animation::intValue(const std::string& key) const {
    const std::any* v = value(key);
    if (!v) return 0;
    if (auto i = std::any_cast<int>(v)) return *i;
    if (auto l = std::any_cast<long>(v)) return int(*l);
    if (auto d = std::any_cast<double>(v)) return int(*d);
    return 0;
}

// A duration of zero or less counts as 0.25, and a repeat count below 1 as 1. For example 0.5 s,
// reversing, repeated 3 times lasts 2 * 0.5 * 3 = 3 s.
double Animation::activeDuration() const {
    double d = duration_ > 0 ? duration_ : 0.25;
    double pass = autoreverses_ ? 2 * d : d;
    return pass * std::max(1.0, repeatCount_);
}

double Animation::progressAt(double elapsed) const {
    double d = duration_ > 0 ? duration_ : 0.25;
    // A finished animation rests at its end, which is the start value again when it reverses.
    if (elapsed >= activeDuration()) return autoreverses_ ? 0.0 : 1.0;
    double cycle = autoreverses_ ? 2 * d : d;
    double local = std::fmod(std::max(0.0, elapsed), cycle) / d;
    // Folds the way back onto the way out: with d = 0.5 and reversing, 0.75 s gives 1.5, which
    // becomes 0.5.
    if (local > 1) local = 2 - local;
    return applyTiming(timing_, local);
}

// An end left unset is taken from the model's current value. Ends of different types cannot be
// blended, so the result jumps to `b`; that check also keeps std::get from throwing below.
AnimationValue BasicAnimation::interpolate(double p, const AnimationValue& model) const {
    const AnimationValue& a = std::holds_alternative<std::monostate>(from_) ? model : from_;
    const AnimationValue& b = std::holds_alternative<std::monostate>(to_) ? model : to_;
    if (a.index() != b.index()) return b;
    return std::visit(
        [&](const auto& av) -> AnimationValue {
            using T = std::decay_t<decltype(av)>;
            if constexpr (std::is_same_v<T, std::monostate>) return av;
            else return lerp<T>(av, std::get<T>(b), p);
        },
        a);
}

void BasicAnimation::sample(double elapsed, const ModelValue& model, std::map<std::string, AnimationValue>& out) const {
    out[keyPath_] = interpolate(progressAt(elapsed), model(keyPath_));
}

void AnimationGroup::sample(double elapsed, const ModelValue& model, std::map<std::string, AnimationValue>& out) const {
    // A child shorter than the group holds its final value: in a 1 s group, a 0.25 s child is
    // sampled at 0.25 when 0.6 s have passed. When two children share a key path, the later one
    // wins.
    double local = std::min(elapsed, activeDuration());
    for (const auto& a : animations_) a->sample(std::min(local, a->activeDuration()), model, out);
}

// ---- the engine ----

struct AnimationEngine::TimerHolder {
    QTimer timer;
};

AnimationEngine& AnimationEngine::shared() {
    // Never deleted, so it stays usable while static objects are destroyed at exit.
    static AnimationEngine* engine = new AnimationEngine();
    return *engine;
}

void AnimationEngine::useManualClock(bool manual) {
    manual_ = manual;
    if (manual && timer_) timer_->timer.stop();
    if (!manual) ensureTimer();
}

double AnimationEngine::now() const {
    if (manual_) return manualTime_;
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void AnimationEngine::advance(double seconds) {
    manualTime_ += seconds;
    tick();
}

size_t AnimationEngine::runningCount() const {
    size_t n = 0;
    for (const auto& weak : layers_)
        if (auto layer = weak.lock()) n += layer->animationKeys().size();
    return n;
}

void AnimationEngine::layerStarted(const std::shared_ptr<Layer>& layer) {
    // A layer is listed once however many animations it starts, or it would be stepped several
    // times per frame.
    for (const auto& weak : layers_)
        if (weak.lock() == layer) return;
    layers_.push_back(layer);
    ensureTimer();
}

void AnimationEngine::ensureTimer() {
    if (manual_ || layers_.empty() || !QCoreApplication::instance()) return;
    if (!timer_) {
        timer_ = std::make_shared<TimerHolder>();
        timer_->timer.setTimerType(Qt::PreciseTimer);
        timer_->timer.setInterval(16);
        QObject::connect(&timer_->timer, &QTimer::timeout, [this] { tick(); });
    }
    if (!timer_->timer.isActive()) timer_->timer.start();
}

void AnimationEngine::tick() {
    ++frames_;
    double t = now();
    // Loops over a copy, because stepping a layer may call layerStarted(), which appends to
    // layers_ and would invalidate the iteration.
    auto layers = layers_;
    std::vector<std::weak_ptr<Layer>> keep;
    for (const auto& weak : layers) {
        auto layer = weak.lock();
        if (layer && layer->stepAnimations(t)) keep.push_back(layer);
    }
    // Layers that started animating during this frame were appended meanwhile.
    for (size_t i = layers.size(); i < layers_.size(); ++i) keep.push_back(layers_[i]);
    layers_ = std::move(keep);
    // layerStarted() starts the timer again for the next layer.
    if (layers_.empty() && timer_) timer_->timer.stop();
}

}  // namespace plat
