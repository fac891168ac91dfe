/*
 * Draws a small red pill with a text while the phone is offline and hides it otherwise. The state
 * comes from a PhoneOnlineWatch, which calls follow on a change; without a watch the mark stays
 * hidden.
 */
#include "app/PhoneOfflineMark.h"

#include <cmath>

#include "app/PhoneOnlineWatch.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

PhoneOfflineMark::PhoneOfflineMark(plat::Rect frame, std::shared_ptr<PhoneOnlineWatch> watch)
    : OVView(frame), watch_(std::move(watch)) {}

plat::Color PhoneOfflineMark::fillColor() { return plat::Color::rgb255(196, 52, 52); }

void PhoneOfflineMark::initialize() {
    if (!watch_) {
        setHidden(true);
        return;
    }
    // The mark must already be owned by a shared_ptr here, so this cannot move to the constructor.
    // The weak pointer keeps the watch from holding the mark alive.
    std::weak_ptr<PhoneOfflineMark> weak = std::static_pointer_cast<PhoneOfflineMark>(shared_from_this());
    watching_ = watch_->watch([weak] {
        if (auto mark = weak.lock()) mark->follow();
    });
    // The watch reports changes only, so the present state is taken over once by hand.
    follow();
}

void PhoneOfflineMark::follow() {
    setHidden(!watch_->isOffline());
    setNeedsDisplay(true);
}

void PhoneOfflineMark::drawRect(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    const plat::Rect box = bounds();
    context->fillRoundedRect(box, box.height() / 2, fillColor());
    plat::TextAttributes attributes;
    attributes.font = plat::Font::boldSystemFont(10);
    attributes.color = plat::Color::white(1);
    attributes.alignment = plat::TextAlignment::Center;
    // The 13-point line is centred on whole points: a box 18 high gives 2.5, rounded to 3.
    context->drawText(kText, {0, std::round((box.height() - 13) / 2), box.width(), 13}, attributes);
}

}  // namespace lumoro
