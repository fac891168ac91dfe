/*
 * Shows the left bar, avatar and name of a forwarded message's author inside a message row.
 * layoutFor() works out the positions from the row's height and stores them, and drawRect() only
 * paints what was stored, so a new name or height needs another layoutFor() call.
 */
#include "chat/ui/messagecells/MessageForwardedView.h"

#include <algorithm>

#include "chat/ui/messagecells/MessageTableCellContainerView.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextLayout.h"

namespace lumoro {
namespace {
constexpr double kNameX = 59;
constexpr double kAvatarX = 12;
}  // namespace

MessageForwardedView::MessageForwardedView(plat::Rect frame) : OVView(frame) {
    avatar_ = OVView::make<MessageAvatarView>(plat::Rect{{kAvatarX, 0}, {MessageAvatarView::kSize, MessageAvatarView::kSize}});
    avatar_->setImage(MessageTableCellContainerView::avatarPlaceholder());
    addSubview(avatar_);
}

void MessageForwardedView::layoutFor(double H, bool header, bool runStart, const plat::AttributedString& name) {
    const double F = runStart ? kRunHeaderOffset : 0;
    const double headerShift = header ? 26 : 0;
    avatar_->setFrameOrigin({kAvatarX, H - MessageAvatarView::kSize - 8 - headerShift - F});
    name_ = name;
    const plat::Size size = plat::TextLayout(name_, {std::max(0.0, bounds().width() - kNameX), 1e6}).usedSize();
    nameFrame_ = {{kNameX, H - (header ? 48 : 24) - F}, {std::ceil(size.width), std::ceil(size.height)}};
    // A row 100 high with both headers leaves a bar of 100 - 26 - 37 = 37; with neither it is the
    // full 100. A row shorter than its headers gets 0, not a negative height.
    barHeight_ = std::max(0.0, H - headerShift - (runStart ? 37 : 0));
    setNeedsDisplay(true);
}

// The bar runs up from the row's bottom to below the header texts.
void MessageForwardedView::drawRect(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    context->fillRect({{0, 0}, {2, barHeight_}}, plat::Color::rgb255(228, 228, 228));
    if (name_.length() > 0) context->drawAttributedString(name_, nameFrame_);
}

}  // namespace lumoro
