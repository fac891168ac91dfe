/*
 * Draws the two kinds of row in the contacts list, the add-contact row and the row of a user. Both
 * start their text 55 points in and paint their own background; the user row takes its offsets
 * from its item and turns light grey for a moment when pressed.
 */
#include "directory/ui/ContactRows.h"

#include <cmath>

#include "foundation/LocalizedStringTable.h"
#include "foundation/images/BundleImage.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/GraphicsContext.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

void ContactFirstView::initialize() {
    OVRowView::initialize();
    field_ = OVTextField::defaultTextField();
    field_->setDrawsBackground(false);
    field_->setBordered(false);
    field_->setBezeled(false);
    field_->setEditable(false);
    field_->setSelectable(false);
    field_->setFont(plat::Font::named("HelveticaNeue-Medium", 12));
    field_->setStringValue(LocalizedStringTable::lookup("User.AddToContacts"));
    field_->setTextColor(plat::Color::rgb255(29, 128, 204));
    field_->sizeToFit();
    field_->setFrameOrigin({55, 13});
    addSubview(field_);
}

void ContactFirstView::drawRect(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    context->fillRect(bounds(), plat::Color::rgb(1, 1, 1));
    if (auto image = imageNamed("ContactsAddContact")) {
        const plat::Size size = image->size();
        context->drawImage(*image, {17, std::round((kHeight - size.height) / 2), size.width, size.height});
    }
    // At a width of 300 the line runs from 55 to 284, which is 229 points. The max keeps a row
    // narrower than 71 points from asking for a negative width.
    context->fillRect({55, 0, std::max(0.0, bounds().width() - 55 - 16), 1}, plat::Color::rgb255(237, 237, 237));
}

ContactUserItem::ContactUserItem(std::shared_ptr<lumDirectoryUser> user) : picker::SelectUserItem(std::move(user)) {
    noSelectTitlePoint = {55, 26};
    noSelectLastSeenPoint = {55, 8};
    noSelectAvatarPoint = {11, 7};
    rightBorderMargin = 16;
}

void ContactUserView::mouseDown(const plat::Event& e) {
    SelectUserRowView::mouseDown(e);
    color_ = plat::Color::rgb255(250, 250, 250);
    setNeedsDisplay(true);
    // The timer may fire after the row is gone, so it holds the row weakly.
    std::weak_ptr<ContactUserView> weak = std::static_pointer_cast<ContactUserView>(shared_from_this());
    plat::dispatchMainAfter(kFlashSeconds, [weak] {
        if (auto row = weak.lock()) {
            row->color_ = plat::Color::rgb(1, 1, 1);
            row->setNeedsDisplay(true);
        }
    });
}

void ContactUserView::drawRect(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    if (!context || !item()) return;
    // The order matters: the fill covers what was drawn before it, but starts at 1 and so leaves
    // the strip from 0 to 1 as drawSeparator() left it. The person and the texts go on top.
    drawSeparator(separatorStartX(), item()->rightBorderMargin);
    context->fillRect({0, 1, std::max(0.0, bounds().width() - 2), bounds().height()}, color());
    drawPerson();
    drawTexts();
}

}  // namespace lumoro
