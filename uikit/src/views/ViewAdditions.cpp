#include "uikit/views/ViewAdditions.h"

#include "platform/core/Log.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"
#include "uikit/animation/OVAnimations.h"

namespace lumoro {

void drawHeldView(plat::GraphicsContext& context, plat::View& view) {
    if (view.isHidden()) return;
    const plat::Rect frame = view.frame();
    context.saveState();
    context.translate(frame.minX(), frame.minY());
    context.clipToRect(view.bounds());
    view.drawRect(view.bounds());
    context.restoreState();
}

void setCenterByView(plat::View& receiver, const plat::View* other) {
    plat::Size outer = other ? other->bounds().size : plat::Size{};
    plat::Size inner = receiver.bounds().size;
    receiver.setFrameOrigin({plat::roundPoint((outer.width - inner.width) / 2),
                             plat::roundPoint((outer.height - inner.height) / 2)});
}

plat::Point center(const plat::View& view) {
    plat::Rect f = view.frame();
    return {f.minX() + plat::roundPoint(f.width() / 2), f.minY() + plat::roundPoint(f.height() / 2)};
}

void prepareForAnimation(plat::View& view) {
    if (view.wantsLayer()) {
        view.layer()->removeAllAnimations();
        return;
    }
    plat::View* parent = view.superview();
    if (!parent) return;
    auto keep = view.shared_from_this();
    view.removeFromSuperview();
    view.setWantsLayer(true);
    parent->addSubview(keep);
}

void setAnimation(plat::View& view, const plat::AnimationPtr& animation, const std::string& key) {
    if (!animation) return;
    if (!view.wantsLayer()) {
        // Without a layer there is nothing to animate; give it one rather
        // than dropping the animation silently.
        LUM_LOG_DEBUG("view had no layer; made it layer-backed");
        view.setWantsLayer(true);
    }
    animation->setDelegate(instance());
    animation->setValue("view", std::weak_ptr<plat::View>(view.weak_from_this()));
    view.layer()->addAnimation(animation, key);
}

void setSubViewsEnabled(plat::View& view, bool enabled) {
    for (const auto& sub : view.subviews()) {
        if (auto* control = dynamic_cast<plat::Control*>(sub.get())) control->setEnabled(enabled);
        setSubViewsEnabled(*sub, enabled);
    }
}

bool isLeftMouseButtonClick() { return plat::pressedMouseButtons() & 1u; }
bool isRightMouseButtonClick() { return plat::pressedMouseButtons() & 2u; }

}  // namespace lumoro
