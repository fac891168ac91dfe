#pragma once
// Ready-made basic animations, the shared delegate that makes a view keep
// the end state of a fade or a move, a completion delegate and a text layer.

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Layer.h"

namespace lumoro {

// Tags in an animation's own store: "type" 1 a fade of opacity, 2 a move of
// position; "view" the view (a std::weak_ptr<plat::View>) running it.
constexpr int kAnimationTypeFade = 1;
constexpr int kAnimationTypeMove = 2;

class OVAnimations {
public:
    static std::shared_ptr<plat::BasicAnimation> fadeWithDuration(float duration, float fromValue, float toValue);
    // Four go-and-return cycles between the points; carries no "type".
    static std::shared_ptr<plat::BasicAnimation> shakeWithDuration(float duration, plat::Point fromValue,
                                                                   plat::Point toValue);
    static std::shared_ptr<plat::BasicAnimation> postionWithDuration(float duration, plat::Point fromValue,
                                                                     plat::Point toValue);
    // Sets the layer's bounds to the new size at once and animates to it over 0.2 s.
    static std::shared_ptr<plat::BasicAnimation> resizeLayer(plat::Layer& layer, plat::Size size);
};

// Writes a tagged animation's end value into its view when it starts.
class CALAyerAnimationInstance : public plat::AnimationDelegate {
public:
    void animationDidStart(plat::Animation& animation) override;
};
// The one shared instance, made on first use.
std::shared_ptr<CALAyerAnimationInstance> instance();

// Runs a completion callback when an animation stops; can set a final
// opacity or remove the layer.
class SVAnimationBlockDelegate : public plat::AnimationDelegate {
public:
    explicit SVAnimationBlockDelegate(const plat::LayerPtr& layer) : layer_(layer) {}

    bool removeLayerOnCompletion() const { return removeLayerOnCompletion_; }
    void setRemoveLayerOnCompletion(bool flag) { removeLayerOnCompletion_ = flag; }
    std::optional<float> opacityOnCompletion() const { return opacityOnCompletion_; }
    void setOpacityOnCompletion(std::optional<float> o) { opacityOnCompletion_ = o; }
    plat::LayerPtr layer() const { return layer_.lock(); }
    void setLayer(const plat::LayerPtr& layer) { layer_ = layer; }
    const std::function<void(bool)>& completion() const { return completion_; }
    void setCompletion(std::function<void(bool)> completion) { completion_ = std::move(completion); }

    void animationDidStart(plat::Animation&) override {}
    void animationDidStop(plat::Animation& animation, bool finished) override;

private:
    bool removeLayerOnCompletion_ = false;
    std::optional<float> opacityOnCompletion_;
    std::weak_ptr<plat::Layer> layer_;
    std::function<void(bool)> completion_;
};

// A text layer that takes its font and colour as font and colour objects and
// sizes itself to its text.
class OVTextLayer : public plat::TextLayer {
public:
    static std::shared_ptr<OVTextLayer> make() { return std::make_shared<OVTextLayer>(); }
    const std::optional<plat::Font>& textFont() const { return textFont_; }
    void setTextFont(const plat::Font& font);
    const std::optional<plat::Color>& textColor() const { return textColor_; }
    void setTextColor(const plat::Color& color);
    // The text's size, each side rounded up; zero (and a log line) without a font.
    plat::Size size() const;
    void sizeToFit();

private:
    std::optional<plat::Font> textFont_;
    std::optional<plat::Color> textColor_;
};

// Additions to every layer.
// Maps the keys "onOrderIn", "onOrderOut", "sublayers", "contents", "bounds",
// "position", "color" and "foregroundColor" to no action.
void disableActions(plat::Layer& layer);
void setNormalContentScale(plat::Layer& layer);
void setFrameSize(plat::Layer& layer, plat::Size size);
void setFrameOrigin(plat::Layer& layer, plat::Point origin);

}  // namespace lumoro
