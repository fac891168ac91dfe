#include "conference/call/lumPersonView.h"

#include "foundation/images/BundleImage.h"
#include "platform/ui/Layer.h"

namespace lumoro {

lumPersonView::lumPersonView(plat::Rect frame, plat::ImagePtr normalImage, plat::ImagePtr pressedImage,
                             std::optional<std::string> personLabel, bool isHoster, Callback callback)
    : OVView(frame),
      normalImage_(std::move(normalImage)),
      pressedImage_(std::move(pressedImage)),
      initialLabel_(std::move(personLabel)),
      isHoster_(isHoster),
      callback_(std::move(callback)) {}

std::shared_ptr<OVButton> lumPersonView::makeButton(plat::Rect frame, const plat::ImagePtr& normal,
                                                    const plat::ImagePtr& pressed) {
    auto button = OVView::make<OVButton>(frame);
    button->setImage(normal, 0);
    button->setImage(normal, 1);
    button->setImage(pressed ? pressed : normal, 2);
    button->setImage(pressed ? pressed : normal, 3);
    std::weak_ptr<plat::View> weakSelf = weak_from_this();
    // A token target: the button must not keep the tile alive.
    button->setTarget(std::make_shared<char>(0), [weakSelf] {
        if (auto self = std::static_pointer_cast<lumPersonView>(weakSelf.lock())) self->doTouchButton();
    });
    return button;
}

void lumPersonView::initialize() {
    const plat::Rect tile = frame();
    const double width = tile.size.width;
    imageButton_ = makeButton(plat::Rect((width - kPictureSide) / 2, 3, kPictureSide, kPictureSide), normalImage_,
                              pressedImage_);
    imageButton_->setWantsLayer(true);
    imageButton_->layer()->setCornerRadius(5);
    imageButton_->layer()->setMasksToBounds(true);
    imageButton_->layer()->setBorderWidth(2);
    imageButton_->layer()->setBorderColor(plat::Color::rgb255(228, 228, 228));
    addSubview(imageButton_);

    label_ = OVTextField::defaultTextField();
    label_->setBezeled(false);
    label_->setTextColor(plat::Color::white(0.5));
    label_->setAlignment(plat::TextAlignment::Center);
    label_->setStringValue(std::string());
    if (initialLabel_) label_->setStringValue(*initialLabel_);
    if (tile.origin.x == 0 && tile.origin.y == 90 && isHoster_) {
        label_->setFrame(plat::Rect(25, 60, width - 25, 25));
    } else {
        label_->setFrame(plat::Rect(0, 3 + kPictureSide, width, 20));
    }
    addSubview(label_);
}

void lumPersonView::doTouchButton() {
    if (callback_) callback_(static_cast<int32_t>(tag_));
}

void lumPersonView::setLabel(const std::optional<std::string>& label) {
    if (label) label_->setStringValue(*label);
}

void lumPersonView::enableDelete(bool enable) {
    deleteEnabled_ = enable;
    if (enable) {
        if (deleteButton_) deleteButton_->removeFromSuperview();
        plat::ImagePtr remove = imageNamed("icon_remove_nor");
        deleteButton_ = makeButton(plat::Rect(0, 0, kDeleteSide, kDeleteSide), remove, remove);
        addSubview(deleteButton_);
    } else if (deleteButton_) {
        deleteButton_->removeFromSuperview();
    }
}

}  // namespace lumoro
