#pragma once
// A layer: the drawn surface behind a view (its backing layer) or a
// standalone piece drawn over a view's content (a sublayer). A layer's
// position is its frame origin in its superlayer (the anchor is the corner).
//
// Standalone layers animate changes of their properties implicitly (0.25 s)
// unless the action for the key is switched off; a view's backing layer
// never does, as with the platform this layer stands in for.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace plat {

class View;
class GraphicsContext;
class Layer;
using LayerPtr = std::shared_ptr<Layer>;

class Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer();
    virtual ~Layer();
    static LayerPtr make() { return std::make_shared<Layer>(); }

    // Model values.
    Point position() const { return position_; }
    void setPosition(Point p);
    Rect bounds() const { return bounds_; }
    void setBounds(Rect r);
    Rect frame() const { return {position_, bounds_.size}; }
    void setFrame(Rect r);
    double opacity() const { return opacity_; }
    void setOpacity(double o);
    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> c);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w);
    std::optional<Color> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<Color> c);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool m);
    bool isHidden() const { return hidden_; }
    void setHidden(bool h);
    double contentsScale() const { return contentsScale_; }
    void setContentsScale(double s) { contentsScale_ = s; }

    // Actions: a key mapped to "none" does not animate implicitly. Replacing
    // the map drops whatever was set before.
    void setActions(std::map<std::string, bool> enabledByKey) { actions_ = std::move(enabledByKey); }
    const std::map<std::string, bool>& actions() const { return actions_; }
    bool implicitAnimationEnabled(const std::string& key) const;

    // Sublayers, drawn over the host view's content in order.
    void addSublayer(const LayerPtr& layer);
    void removeFromSuperlayer();
    const std::vector<LayerPtr>& sublayers() const { return sublayers_; }
    Layer* superlayer() const { return superlayer_; }

    // Animations by key; adding under a key in use replaces that animation.
    void addAnimation(const AnimationPtr& animation, const std::string& key);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    AnimationPtr animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;

    // What is on screen now: the model value or the running animation's.
    double presentationOpacity() const;
    Point presentationPosition() const;
    Rect presentationBounds() const;

    // The view this layer backs, if any.
    View* hostView() const { return hostView_; }
    void setHostView(View* v) { hostView_ = v; }

    // Draws this standalone layer and its sublayers; (0,0) of the context is
    // the superlayer's origin.
    virtual void drawInContext(GraphicsContext& context);
    // Draws the layer's own content inside its bounds (after the background).
    virtual void drawContent(GraphicsContext& context) {}

    // Engine use: advances running animations; answers whether any is left.
    bool stepAnimations(double now);

    void setNeedsDisplay();

protected:
    void changed();
    // Subclasses with animatable properties of their own give their model
    // values here, so animations of those keys start from them.
    virtual AnimationValue customModelValue(const std::string& key) const { return std::monostate{}; }
    // What shows now for `key`: the running animation's value or the model's.
    AnimationValue presentationValue(const std::string& key) const { return presented(key); }

private:
    struct Running {
        std::string key;
        AnimationPtr animation;
        double begin = 0;
        bool started = false;
    };
    void implicitAnimate(const std::string& key, AnimationValue from, AnimationValue to);
    AnimationValue presented(const std::string& key) const;
    AnimationValue modelValue(const std::string& key) const;
    void finish(size_t index, bool finished);

    Point position_;
    Rect bounds_;
    double opacity_ = 1;
    std::optional<Color> backgroundColor_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    std::optional<Color> borderColor_;
    bool masksToBounds_ = false;
    bool hidden_ = false;
    double contentsScale_ = 1;
    std::map<std::string, bool> actions_;
    std::vector<LayerPtr> sublayers_;
    Layer* superlayer_ = nullptr;
    View* hostView_ = nullptr;
    std::vector<Running> running_;
    std::map<std::string, AnimationValue> presentation_;
};

// Draws a plain string in a font and colour.
class TextLayer : public Layer {
public:
    static std::shared_ptr<TextLayer> make() { return std::make_shared<TextLayer>(); }
    const std::string& string() const { return string_; }
    void setString(const std::string& s);
    const std::string& fontName() const { return fontName_; }
    void setFontName(const std::string& n);
    double fontSize() const { return fontSize_; }
    void setFontSize(double s);
    std::optional<Color> foregroundColor() const { return foregroundColor_; }
    void setForegroundColor(std::optional<Color> c);

    void drawContent(GraphicsContext& context) override;

private:
    std::string string_;
    std::string fontName_ = "Helvetica";
    double fontSize_ = 36;
    std::optional<Color> foregroundColor_ = Color::white(1);
};

}  // namespace plat
