/*
 * Shows a phone number in a selectable but read-only field, with a hairline drawn by hand and a
 * localized text when the number is absent or empty. The field is made in initialize, which has to
 * run before setPhoneNumber.
 */
#include "chat/ui/profile/UserInfoPhoneView.h"

#include "foundation/LocalizedStringTable.h"
#include "platform/ui/GraphicsContext.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

void UserInfoPhoneView::initialize() {
    OVView::initialize();
    setAutoresizingMask(plat::Autoresizing::WidthSizable);
    textView_ = std::make_shared<OVTextField>(plat::Rect{148, 20, 10, 20});
    textView_->setEditable(false);
    textView_->setSelectable(true);
    textView_->setBordered(false);
    textView_->setBezeled(false);
    textView_->setDrawsBackground(false);
    textView_->setAutoresizingMask(plat::Autoresizing::WidthSizable);
    addSubview(textView_);
}

void UserInfoPhoneView::setPhoneNumber(const std::optional<std::string>& phone) {
    const std::string shown = phone && !phone->empty() ? *phone : LocalizedStringTable::lookup("User.Hidden");
    textView_->setTextColor(plat::Color::rgb255(0x33, 0x33, 0x33));
    textView_->setFont(plat::Font::named("HelveticaNeue-Light", 15));
    textView_->setStringValue(shown);
    textView_->sizeToFit();
    // sizeToFit is wanted for the height alone, so the width is set again from the bounds: a view
    // 360 wide gives a field of 200, from x = 148 to 348, with 12 left at the right.
    textView_->setFrame({148, 20, bounds().width() - 160, textView_->frame().height()});
}

void UserInfoPhoneView::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    context->fillRect({0, 0, bounds().width(), 1}, plat::Color::rgb255(0xE6, 0xE6, 0xE6));
}

}  // namespace lumoro
