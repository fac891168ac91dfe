/*
 * Shows a round photo well: a grey ring with a caption until a photo is accepted, then the photo
 * itself, rounded. Clicks, keys and the context menu lead to photoTake or removePhoto, and the
 * picture taker answers later through pictureTakerValidated. photo_ decides the state: while it is
 * set, hover and focus leave the look alone, and the menu and the delete keys can remove it. Views
 * come from make, so that setUp runs when a shared pointer already owns the view.
 */
#include "account/registration/RegistrationAvatarView.h"

#include <mutex>

#include "account/common/AnimationTransaction.h"
#include "account/common/LocalizedText.h"
#include "account/common/LoginStyle.h"
#include "account/registration/PictureTaker.h"
#include "platform/core/Log.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/Window.h"
#include "uikit/animation/OVAnimations.h"
#include "uikit/images/OVImageUtils.h"
#include "uikit/menus/MenuAdditions.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {
namespace {

// The radius is half of the 100-point side, which makes the rectangle a circle. It sits one point
// inside the 102-point image so that the stroke is not cut off at the edges.
plat::ImagePtr ring(double grey) {
    auto image = plat::Image::make({102, 102});
    plat::GraphicsContext context(*image);
    context.strokeRoundedRect({1, 1, 100, 100}, 50, plat::Color::rgb255(grey, grey, grey), 1);
    return image;
}

plat::Color captionColor(bool hover) { return hover ? plat::Color::rgb255(168, 168, 168) : plat::Color::rgb255(200, 200, 200); }

}  // namespace

std::shared_ptr<RegistrationAvatarView> RegistrationAvatarView::make(plat::Rect frame) {
    auto view = std::make_shared<RegistrationAvatarView>(frame);
    view->setUp();
    return view;
}

RegistrationAvatarView::RegistrationAvatarView(plat::Rect frame) : BTRImageView(frame) {}

plat::ImagePtr RegistrationAvatarView::image1() { return ring(201); }
plat::ImagePtr RegistrationAvatarView::image2() { return ring(233); }

// Built on first use and then shared by all avatar views, so changing the returned object would
// change later fades everywhere.
const std::shared_ptr<plat::BasicAnimation>& RegistrationAvatarView::ani3() {
    static std::once_flag once;
    static std::shared_ptr<plat::BasicAnimation> fade;
    std::call_once(once, [] {
        fade = plat::BasicAnimation::make("contents");
        fade->setDuration(kCrossFadeDuration);
    });
    return fade;
}

void RegistrationAvatarView::setUp() {
    setImage(image2());
    placeholderTextField_ = std::make_shared<OVTextField>();
    placeholderTextField_->setEditable(false);
    placeholderTextField_->setSelectable(false);
    placeholderTextField_->setBordered(false);
    placeholderTextField_->setBezeled(false);
    placeholderTextField_->setDrawsBackground(false);
    placeholderTextField_->setFont(loginstyle::helvetica(15));
    placeholderTextField_->setTextColor(captionColor(false));
    placeholderTextField_->setStringValue(localizedText("Registration.AddPhoto"));
    placeholderTextField_->setAlignment(plat::TextAlignment::Center);
    placeholderTextField_->sizeToFit();
    setCenterByView(*placeholderTextField_, this);
    addSubview(placeholderTextField_);
    using namespace plat::TrackingOption;
    addTrackingArea(std::make_shared<plat::TrackingArea>(bounds(), MouseEnteredAndExited | ActiveInActiveApp | InVisibleRect,
                                                         this));
}

void RegistrationAvatarView::showHover(bool hover) {
    // Pointer and focus changes both end up here. With a photo set, switching rings would replace
    // the photo on display.
    if (photo_) return;
    placeholderTextField_->setTextColor(captionColor(hover));
    setImage(hover ? image1() : image2());
}

void RegistrationAvatarView::mouseEntered(const plat::Event& e) {
    BTRImageView::mouseEntered(e);
    showHover(true);
}

void RegistrationAvatarView::mouseExited(const plat::Event& e) {
    BTRImageView::mouseExited(e);
    showHover(false);
}

void RegistrationAvatarView::mouseDown(const plat::Event& e) {
    // Either sign of a left press is enough. The button state is asked first, then the event's own
    // type.
    bool left = isLeftMouseButtonClick() || e.type == plat::EventType::LeftMouseDown;
    LUM_LOG_DEBUG("isLeft %d isRight %d", int(left), int(isRightMouseButtonClick()));
    if (left) photoTake();
}

plat::MenuPtr RegistrationAvatarView::photoMenu() {
    auto menu = plat::Menu::make();
    std::weak_ptr<plat::View> weak = weak_from_this();
    // A menu action may run after the view has gone, so it holds the view weakly and does nothing
    // if the lock fails.
    auto self = [weak] { return std::static_pointer_cast<RegistrationAvatarView>(weak.lock()); };
    menu->addItem(menuItemWithTitle(localizedText(photo_ ? "Registration.ChangePhoto" : "Registration.ChoosePhoto"),
                                    [self](std::any) {
                                        if (auto view = self()) view->photoTake();
                                    }));
    if (photo_)
        menu->addItem(menuItemWithTitle(localizedText("Registration.DeletePhoto"), [self](std::any) {
            if (auto view = self()) view->removePhoto();
        }));
    return menu;
}

void RegistrationAvatarView::rightMouseDown(const plat::Event& e) {
    // Built afresh for each click so that the items match photo_, and stored in the member so that
    // the menu lives on after this call.
    menu_ = photoMenu();
    plat::Menu::popUpContextMenu(*menu_, e.locationInWindow, *this);
}

void RegistrationAvatarView::keyDown(const plat::Event& e) {
    namespace Key = plat::KeyCode;
    // Keys that do not apply fall through to the base class: a delete key with no photo to remove,
    // or Tab with no next view or no window.
    if (e.keyCode == Key::Space || e.keyCode == Key::Return || e.keyCode == Key::KeypadEnter) photoTake();
    else if ((e.keyCode == Key::Delete || e.keyCode == Key::ForwardDelete) && photo_) removePhoto();
    else if (e.keyCode == Key::Tab && nextKeyView_.lock() && window()) window()->makeFirstResponder(nextKeyView_.lock().get());
    else BTRImageView::keyDown(e);
}

bool RegistrationAvatarView::becomeFirstResponder() {
    showHover(true);
    return true;
}

bool RegistrationAvatarView::resignFirstResponder() {
    showHover(false);
    return true;
}

void RegistrationAvatarView::photoTake() {
    // The answer comes through a callback, perhaps after the view is destroyed, so the view is
    // held weakly and a late answer is dropped.
    std::weak_ptr<plat::View> weak = weak_from_this();
    PictureTaker::shared().beginPictureTakerSheet(window(), PictureTaker::Options{},
                                                  [weak](int code, plat::ImagePtr picture) {
                                                      if (auto view = std::static_pointer_cast<RegistrationAvatarView>(
                                                              weak.lock()))
                                                          view->pictureTakerValidated(code, picture);
                                                  });
}

void RegistrationAvatarView::pictureTakerValidated(int returnCode, const plat::ImagePtr& picture) {
    if (returnCode != PictureTaker::kReturnOK || !picture) return;
    plat::Size size = picture->size();
    // Both sides must reach the minimum. A picture that is too small on one side is dropped
    // without a message, and the earlier photo stays.
    if (size.width < kMinimumPhotoSide || size.height < kMinimumPhotoSide) return;
    // The member keeps the picture as delivered; the rounded version, made for this view's size,
    // is for display alone.
    photo_ = picture;
    plat::ImagePtr round = OVImageUtils::roundedImageNew(picture, bounds().size);
    placeholderTextField_->setHidden(true);
    addAnimation(ani3(), "contents");
    setImage(round);
}

void RegistrationAvatarView::removePhoto() {
    // Cleared first, which also lets showHover change the ring again.
    photo_.reset();
    addAnimation(ani3(), "opacity");
    setImage(image2());
    prepareForAnimation(*placeholderTextField_);
    // Made transparent before it is unhidden, so the caption does not flash at full strength ahead
    // of its fade from 0 to 1.
    placeholderTextField_->layer()->setOpacity(0);
    placeholderTextField_->setHidden(false);
    std::weak_ptr<plat::View> weak = placeholderTextField_;
    // The caption needs its layer just for the fade, so the completion gives it up. The weak
    // pointer covers a caption destroyed in the meantime.
    AnimationTransaction transaction([weak] {
        if (auto caption = weak.lock()) caption->setWantsLayer(false);
    });
    transaction.setAnimation(*placeholderTextField_, OVAnimations::fadeWithDuration(float(kCrossFadeDuration), 0, 1),
                             "opacity");
    transaction.commit();
}

}  // namespace lumoro
