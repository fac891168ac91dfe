#include "uikit/animation/CAProgressLayer.h"

#include "platform/ui/Animation.h"

namespace lumoro {

CAProgressLayer::CAProgressLayer() {
    setStrokeColor(plat::Color::rgb(1, 1, 1, 1));
    setFillColor(plat::Color::rgb(1, 1, 1, 0));
    setLineWidth(1);
    setLineCap(plat::LineCap::Square);
    setFillRule(plat::FillRule::EvenOdd);
    setStrokeEnd(0);
}

void CAProgressLayer::computePath(const plat::Rect& rect) {
    plat::BezierPath oval = plat::BezierPath::oval(rect);
    // A rotation by a quarter turn about the origin: (x, y) -> (-y, x).
    plat::BezierPath turned = oval.mapped([](plat::Point p) { return plat::Point{-p.y, p.x}; });
    setPath(std::move(turned));
}

void CAProgressLayer::showProgress(float value) {
    auto animation = plat::BasicAnimation::make("strokeEnd");
    animation->setDuration(0.25);
    animation->setFromValue(strokeEnd());
    animation->setToValue(double(value));
    animation->setTimingFunction(plat::TimingFunction::EaseInEaseOut);
    animation->setRemovedOnCompletion(false);
    setStrokeEnd(value);
    addAnimation(animation, "strokeEnd animation");
}

}  // namespace lumoro
