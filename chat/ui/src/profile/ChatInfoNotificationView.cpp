/*
 * Lays out a settings row from two parts: the switch is a subview placed once at setup, while its
 * label is painted by hand on each draw, so the two positions have to be kept in step.
 */
#include "chat/ui/profile/ChatInfoNotificationView.h"

#include "chat/ui/profile/InfoPlaceholderText.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Switch.h"

namespace lumoro {

void ChatInfoNotificationView::initialize() {
    OVView::initialize();
    setAutoresizingMask(plat::Autoresizing::WidthSizable);
    switch_ = std::make_shared<plat::Switch>(plat::Rect{150, 17, 36, 20});
    addSubview(switch_);
}

void ChatInfoNotificationView::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    const OVMutableAttributedString label = infoPlaceholderText(LocalizedStringTable::lookup("notifications"));
    const plat::Size size = label.size();
    // The text ends at x = 130, 20 short of the switch at 150, whatever its length: a label 90
    // wide starts at 40.
    context->drawAttributedString(label, plat::Rect{130 - size.width, 20, size.width, size.height});
    if (!noBorder_) context->fillRect(plat::Rect{0, 0, bounds().width(), 1}, plat::Color::rgb255(0xE6, 0xE6, 0xE6));
}

}  // namespace lumoro
