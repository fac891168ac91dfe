/*
 * Keeps a tree of layers, animates their properties and paints them. Each animatable property has
 * a model value, set at once by its setter, and a presented value, which running animations sample
 * into presentation_ and which falls back to the model. Setters may start an implicit animation;
 * stepAnimations then advances the running ones, and drawInContext paints what is presented.
 * Changes climb to the top layer, whose host view is told. Layers must be owned by a shared_ptr,
 * because starting, stepping and detaching call shared_from_this.
 */
#include "platform/ui/Layer.h"

#include <algorithm>

#include "Backend.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/View.h"

namespace plat {

Layer::Layer() = default;

// Sublayers may outlive this layer through other owners, and superlayer_ is a plain pointer, so it
// is cleared here to keep it from dangling.
Layer::~Layer() {
    for (auto& sub : sublayers_) sub->superlayer_ = nullptr;
    // Animations still running end unfinished, so their delegates' clean-up
    // (an unlock, a removal) is not lost with the layer.
    auto running = std::move(running_);
    for (auto& r : running)
        if (auto d = r.animation->delegate()) d->animationDidStop(*r.animation, false);
}

// The host view of the topmost layer is the one told; in a tree without one the change is just
// stored.
void Layer::changed() {
    Layer* top = this;
    while (top->superlayer_) top = top->superlayer_;
    if (top->hostView_) top->hostView_->layerChanged();
}

void Layer::setNeedsDisplay() { changed(); }

// A layer that hosts a view's content changes at once. Otherwise an entry in actions_ decides for
// its key, on or off, before the default of three animated keys applies.
bool Layer::implicitAnimationEnabled(const std::string& key) const {
    if (hostView_) return false;
    if (auto it = actions_.find(key); it != actions_.end()) return it->second;
    return key == "position" || key == "bounds" || key == "opacity";
}

void Layer::implicitAnimate(const std::string& key, AnimationValue from, AnimationValue to) {
    auto animation = BasicAnimation::make(key);
    animation->setFromValue(std::move(from));
    animation->setToValue(std::move(to));
    animation->setDuration(0.25);
    addAnimation(animation, key);
}

// The old value is read before position_ is written, since without an animation the presented
// value is the model. Starting from what shows keeps a change in mid-flight smooth: an opacity
// showing 0.5 on its way to 1 and now set to 0 runs from 0.5 to 0. setBounds and setOpacity work
// alike.
void Layer::setPosition(Point p) {
    if (p == position_) return;
    Point old = presentationPosition();
    position_ = p;
    if (implicitAnimationEnabled("position")) implicitAnimate("position", old, p);
    changed();
}

void Layer::setBounds(Rect r) {
    if (r == bounds_) return;
    Rect old = presentationBounds();
    bounds_ = r;
    if (implicitAnimationEnabled("bounds")) implicitAnimate("bounds", old, r);
    changed();
}

// Position is the frame's top left corner. The bounds origin is kept, so a scrolled layer stays
// scrolled when its frame changes.
void Layer::setFrame(Rect r) {
    setPosition(r.origin);
    setBounds({bounds_.origin, r.size});
}

void Layer::setOpacity(double o) {
    if (o == opacity_) return;
    double old = presentationOpacity();
    opacity_ = o;
    if (implicitAnimationEnabled("opacity")) implicitAnimate("opacity", old, o);
    changed();
}

// These setters start no animation and report a change even when the value is the same.
void Layer::setBackgroundColor(std::optional<Color> c) { backgroundColor_ = c; changed(); }
void Layer::setCornerRadius(double r) { cornerRadius_ = r; changed(); }
void Layer::setBorderWidth(double w) { borderWidth_ = w; changed(); }
void Layer::setBorderColor(std::optional<Color> c) { borderColor_ = c; changed(); }
void Layer::setMasksToBounds(bool m) { masksToBounds_ = m; changed(); }
void Layer::setHidden(bool h) { hidden_ = h; changed(); }

// Adding a layer again to the same parent moves it to the end of the list, where it is drawn last.
void Layer::addSublayer(const LayerPtr& layer) {
    if (!layer || layer.get() == this) return;
    layer->removeFromSuperlayer();
    layer->superlayer_ = this;
    sublayers_.push_back(layer);
    changed();
}

void Layer::removeFromSuperlayer() {
    Layer* parent = superlayer_;
    if (!parent) return;
    // The parent's list may hold the last reference; self keeps the layer alive through the erase.
    auto self = shared_from_this();
    superlayer_ = nullptr;
    auto& subs = parent->sublayers_;
    subs.erase(std::remove(subs.begin(), subs.end(), self), subs.end());
    parent->changed();
}

void Layer::addAnimation(const AnimationPtr& animation, const std::string& key) {
    if (!animation) return;
    for (size_t i = 0; i < running_.size(); ++i)
        if (running_[i].key == key) {
            finish(i, false);
            break;
        }
    // The begin time is provisional: the first step replaces it, so time spent waiting for that
    // step does not shorten the animation.
    running_.push_back({key, animation, AnimationEngine::shared().now(), false});
    AnimationEngine::shared().layerStarted(shared_from_this());
}

void Layer::finish(size_t index, bool finished) {
    // Copied out and erased before the delegate is called, because the callback may itself add or
    // remove animations. presentation_ is rebuilt first too, so the delegate reads values without
    // the ended animation.
    Running ended = running_[index];
    running_.erase(running_.begin() + long(index));
    // What shows now is what the remaining animations drive.
    presentation_.clear();
    double now = AnimationEngine::shared().now();
    auto model = [this](const std::string& key) { return modelValue(key); };
    for (const auto& r : running_)
        if (r.started) r.animation->sample(now - r.begin, model, presentation_);
    if (auto d = ended.animation->delegate()) d->animationDidStop(*ended.animation, finished);
    changed();
}

void Layer::removeAnimation(const std::string& key) {
    for (size_t i = 0; i < running_.size(); ++i)
        if (running_[i].key == key) {
            finish(i, false);
            return;
        }
}

void Layer::removeAllAnimations() {
    while (!running_.empty()) finish(running_.size() - 1, false);
}

AnimationPtr Layer::animationForKey(const std::string& key) const {
    for (const auto& r : running_)
        if (r.key == key) return r.animation;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& r : running_) keys.push_back(r.key);
    return keys;
}

AnimationValue Layer::modelValue(const std::string& key) const {
    if (key == "position") return position_;
    if (key == "bounds") return bounds_;
    if (key == "opacity") return opacity_;
    return customModelValue(key);
}

AnimationValue Layer::presented(const std::string& key) const {
    if (auto it = presentation_.find(key); it != presentation_.end()) return it->second;
    return modelValue(key);
}

double Layer::presentationOpacity() const {
    auto v = presented("opacity");
    // An animation may have sampled another type under this key; the model value then stands in.
    return std::holds_alternative<double>(v) ? std::get<double>(v) : opacity_;
}

Point Layer::presentationPosition() const {
    auto v = presented("position");
    return std::holds_alternative<Point>(v) ? std::get<Point>(v) : position_;
}

Rect Layer::presentationBounds() const {
    auto v = presented("bounds");
    return std::holds_alternative<Rect>(v) ? std::get<Rect>(v) : bounds_;
}

bool Layer::stepAnimations(double now) {
    // A delegate may drop the last outside reference to the layer during the step.
    auto self = shared_from_this();
    // Start callbacks first: a delegate may write the end value into the model.
    for (size_t i = 0; i < running_.size(); ++i) {
        if (running_[i].started) continue;
        running_[i].started = true;
        running_[i].begin = now;
        // The loop goes by index and holds its own pointer, since a start callback may add an
        // animation and make the vector reallocate.
        AnimationPtr a = running_[i].animation;
        if (auto d = a->delegate()) d->animationDidStart(*a);
    }
    // Stop callbacks wait until the loop below is over, as they may change running_ and invalidate
    // its iterator.
    std::vector<Running> ended;
    presentation_.clear();
    auto model = [this](const std::string& key) { return modelValue(key); };
    for (auto it = running_.begin(); it != running_.end();) {
        double elapsed = now - it->begin;
        // Begun at 2.0 with an active duration of 0.25, an animation is done at 2.25. One that is
        // not removed on completion stays in the list and is still sampled, but no longer makes
        // the step answer true.
        bool done = it->started && elapsed >= it->animation->activeDuration();
        if (done && it->animation->isRemovedOnCompletion()) {
            ended.push_back(*it);
            it = running_.erase(it);
            continue;
        }
        it->animation->sample(elapsed, model, presentation_);
        ++it;
    }
    for (auto& e : ended)
        if (auto d = e.animation->delegate()) d->animationDidStop(*e.animation, true);
    changed();
    // Judged after the stop callbacks: one of them may have started the next
    // animation on this very layer.
    for (const auto& r : running_)
        if (!r.started || now - r.begin < r.animation->activeDuration()) return true;
    return false;
}

void Layer::drawInContext(GraphicsContext& context) {
    if (hidden_) return;
    double alpha = presentationOpacity();
    if (alpha <= 0) return;
    Point pos = presentationPosition();
    Rect b = presentationBounds();
    QPainter* p = context.impl().painter;
    if (!p) return;
    p->save();
    p->translate(pos.x, pos.y);
    // Opacity multiplies down the tree: a sublayer at 0.5 in a layer at 0.5 paints at 0.25.
    p->setOpacity(p->opacity() * alpha);
    Rect local(0, 0, b.width(), b.height());
    if (masksToBounds_) p->setClipRect(QRectF(0, 0, b.width(), b.height()), Qt::IntersectClip);
    if (backgroundColor_) context.fillRoundedRect(local, cornerRadius_, *backgroundColor_);
    drawContent(context);
    // Sublayers are placed in bounds coordinates: with a bounds origin of y 30, one at y 50 is
    // drawn 20 below this layer's top. The shift is undone afterwards so the border lands on the
    // edge, over the sublayers.
    p->translate(-b.minX(), -b.minY());
    for (auto& sub : std::vector<LayerPtr>(sublayers_)) sub->drawInContext(context);
    p->translate(b.minX(), b.minY());
    if (borderWidth_ > 0 && borderColor_) context.strokeRoundedRect(local, cornerRadius_, *borderColor_, borderWidth_);
    p->restore();
}

void TextLayer::setString(const std::string& s) { string_ = s; changed(); }
void TextLayer::setFontName(const std::string& n) { fontName_ = n; changed(); }
void TextLayer::setFontSize(double s) { fontSize_ = s; changed(); }
void TextLayer::setForegroundColor(std::optional<Color> c) { foregroundColor_ = c; changed(); }

// Lays the text out in bounds(), while the background follows the presented bounds. Without a
// foreground colour the text is white.
void TextLayer::drawContent(GraphicsContext& context) {
    if (string_.empty()) return;
    Rect b = bounds();
    TextAttributes attributes{Font::named(fontName_, fontSize_), foregroundColor_.value_or(Color::white(1)),
                              TextAlignment::Left};
    context.drawText(string_, Rect(0, 0, b.width(), b.height()), attributes);
}

}  // namespace plat
