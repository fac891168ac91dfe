/*
 * Shows a service message as text, with an optional photo above it, both centred across the cell.
 * Items of another type within the same class show their text alone at a fixed origin. The two
 * views are made once in initialize() and then refilled for each item, so setItem() needs them to
 * exist.
 */
#include "chat/ui/messagecells/MessageTableCellServiceMessage.h"

#include <cmath>

#include "chat/ui/messagelist/MessageTableItemServiceMessage.h"
#include "media/images/SVImageView.h"

namespace lumoro {

void MessageTableCellServiceMessage::initialize() {
    const unsigned centred = plat::Autoresizing::MinXMargin | plat::Autoresizing::MaxXMargin;
    textField_ = OVHyperlinkTextField::defaultTextField();
    textField_->setFrame({{0, kTextY}, {0, 0}});
    textField_->setBezeled(false);
    textField_->setAutoresizesSubviews(true);
    textField_->setAutoresizingMask(centred);
    addSubview(textField_);
    photoImageView_ = SVImageView::make();
    photoImageView_->setAutoresizingMask(centred);
    photoImageView_->setRoundSize(4);
    photoImageView_->setHidden(true);
    addSubview(photoImageView_);
}

// In a cell 300 wide, a view 101 wide starts at 99.5, rounded to 100.
double MessageTableCellServiceMessage::centredX(double width) const {
    return std::round((bounds().width() - width) / 2);
}

void MessageTableCellServiceMessage::setItem(const MessageTableItemPtr& item) {
    item_ = item;
    auto service = std::dynamic_pointer_cast<MessageTableItemServiceMessage>(item);
    // Hidden up front, so the early returns below cannot leave an earlier item's photo on screen.
    photoImageView_->setHidden(true);
    if (!service) {
        textField_->setStringValue(std::string());
        return;
    }
    const plat::Size block = service->blockSize();
    textField_->setAttributedStringValue(service->messageAttributedString());
    if (service->type() != MessageTableItemServiceMessage::Service) {
        textField_->setFrame({kDateOrigin, block});
        return;
    }
    textField_->setAlignment(plat::TextAlignment::Center);
    const plat::Size photo = service->photoSize();
    // A photo height of 0 means there is no photo, and the text stays at kTextY; otherwise it
    // moves down by that height plus the gap.
    const double textY = kTextY + (photo.height != 0 ? photo.height + kPhotoGap : 0);
    textField_->setFrame({{centredX(block.width), textY}, block});
    if (photo.height == 0) {
        photoImageView_->setObject(nullptr);
        return;
    }
    photoImageView_->setFrame({{centredX(photo.width), kPhotoY}, photo});
    photoImageView_->setHidden(false);
    photoImageView_->setObject(service->imageObject());
}

}  // namespace lumoro
