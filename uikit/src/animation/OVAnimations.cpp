#include "uikit/animation/OVAnimations.h"

#include <cmath>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"

namespace lumoro {

std::shared_ptr<plat::BasicAnimation> OVAnimations::fadeWithDuration(float duration, float fromValue, float toValue) {
    auto a = plat::BasicAnimation::make("opacity");
    a->setFromValue(double(fromValue));
    a->setToValue(double(toValue));
    a->setDuration(duration);
    a->setRepeatCount(0);
    a->setAutoreverses(false);
    a->setTimingFunction(fromValue > toValue ? plat::TimingFunction::EaseOut : plat::TimingFunction::EaseIn);
    a->setValue("type", kAnimationTypeFade);
    return a;
}

std::shared_ptr<plat::BasicAnimation> OVAnimations::shakeWithDuration(float duration, plat::Point fromValue,
                                                                      plat::Point toValue) {
    auto a = plat::BasicAnimation::make("position");
    a->setFromValue(fromValue);
    a->setToValue(toValue);
    a->setDuration(duration);
    a->setRepeatCount(4);
    a->setAutoreverses(true);
    return a;
}

std::shared_ptr<plat::BasicAnimation> OVAnimations::postionWithDuration(float duration, plat::Point fromValue,
                                                                        plat::Point toValue) {
    auto a = plat::BasicAnimation::make("position");
    a->setFromValue(fromValue);
    a->setToValue(toValue);
    a->setDuration(duration);
    a->setValue("type", kAnimationTypeMove);
    return a;
}

std::shared_ptr<plat::BasicAnimation> OVAnimations::resizeLayer(plat::Layer& layer, plat::Size size) {
    plat::Rect from = layer.bounds();
    plat::Rect to(from.origin, size);
    auto a = plat::BasicAnimation::make("bounds");
    a->setFromValue(from);
    a->setToValue(to);
    a->setDuration(0.2);
    a->setTimingFunction(plat::TimingFunction::EaseOut);
    layer.setBounds(to);
    layer.addAnimation(a, "bounds");
    return a;
}

void CALAyerAnimationInstance::animationDidStart(plat::Animation& animation) {
    int type = animation.intValue("type");
    if (type == 0) return;
    auto* basic = dynamic_cast<plat::BasicAnimation*>(&animation);
    const std::any* stored = animation.value("view");
    if (!basic || !stored) return;
    auto* weak = std::any_cast<std::weak_ptr<plat::View>>(stored);
    auto view = weak ? weak->lock() : nullptr;
    if (!view) return;
    const plat::AnimationValue& to = basic->toValue();
    if (type == kAnimationTypeFade && std::holds_alternative<double>(to) && view->layer())
        view->layer()->setOpacity(float(std::get<double>(to)));
    else if (type == kAnimationTypeMove && std::holds_alternative<plat::Point>(to))
        view->setFrameOrigin(std::get<plat::Point>(to));
}

std::shared_ptr<CALAyerAnimationInstance> instance() {
    static std::once_flag once;
    static std::shared_ptr<CALAyerAnimationInstance> shared;
    std::call_once(once, [] { shared = std::make_shared<CALAyerAnimationInstance>(); });
    return shared;
}

void SVAnimationBlockDelegate::animationDidStop(plat::Animation&, bool finished) {
    plat::LayerPtr layer = layer_.lock();
    if (finished && opacityOnCompletion_ && layer) layer->setOpacity(*opacityOnCompletion_);
    if (removeLayerOnCompletion_ && layer) layer->removeFromSuperlayer();
    auto completion = std::move(completion_);
    completion_ = nullptr;  // runs at most once
    if (completion) completion(finished);
}

void OVTextLayer::setTextFont(const plat::Font& font) {
    textFont_ = font;
    setFontName(font.name());
    setFontSize(font.pointSize());
}

void OVTextLayer::setTextColor(const plat::Color& color) {
    textColor_ = color;
    setForegroundColor(color);
}

plat::Size OVTextLayer::size() const {
    if (!textFont_) {
        LUM_LOG_ERROR("set text font");
        return {};
    }
    plat::Size s = textFont_->sizeOfText(string());
    return {std::ceil(s.width), std::ceil(s.height)};
}

void OVTextLayer::sizeToFit() {
    plat::Size s = size();
    setFrame({position(), s});
}

void disableActions(plat::Layer& layer) {
    std::map<std::string, bool> none;
    for (const char* key : {"onOrderIn", "onOrderOut", "sublayers", "contents", "bounds", "position", "color",
                            "foregroundColor"})
        none[key] = false;
    layer.setActions(std::move(none));
}

void setNormalContentScale(plat::Layer& layer) { layer.setContentsScale(plat::mainScreenBackingScale()); }

void setFrameSize(plat::Layer& layer, plat::Size size) { layer.setFrame({layer.position(), size}); }

void setFrameOrigin(plat::Layer& layer, plat::Point origin) { layer.setFrame({origin, layer.bounds().size}); }

}  // namespace lumoro
