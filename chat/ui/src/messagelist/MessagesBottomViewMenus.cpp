// The composer's attach menu (pictures from disk, a photo from the camera)
// and its emoji picker, both opened when the pointer enters their button
// (the picker also on a click of its button).

#include "chat/ui/messagelist/CameraStill.h"
#include "chat/ui/messagelist/MessagesBottomView.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/NamedImages.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/Window.h"
#include "uikit/menus/MenuAdditions.h"
#include "uikit/menus/OVMenuItemView.h"
#include "uikit/menus/OVMenuPopover.h"
#include "uikit/menus/OVMenuPopoverWindow.h"
#include "uikit/menus/OVPopover.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/text/EmojiPicker.h"

namespace lumoro {

namespace {

plat::MenuItemPtr attachItem(const char* titleKey, plat::ImagePtr image, plat::ImagePtr highlighted,
                             MenuBlockAction action) {
    plat::MenuItemPtr item = menuItemWithTitle(LocalizedStringTable::lookup(titleKey), std::move(action));
    item->setImage(std::move(image));
    setHighlightedImage(*item, std::move(highlighted));
    return item;
}

}  // namespace

// The bar owns the popover that is made from this menu, so the items hold the bar weakly; a shared
// pointer in them would close a cycle and keep the bar alive.
plat::MenuPtr MessagesBottomView::attachMenu() {
    std::weak_ptr<MessagesBottomView> weak = self();
    plat::MenuPtr menu = plat::Menu::make();
    menu->addItem(attachItem("Local Picture", image_AttachPhotoVideo(), image_AttachPhotoVideoHighlighted(), [weak](std::any) {
        if (auto self = weak.lock(); self && self->attach_) self->attach_();
    }));
    plat::MenuItemPtr photo = attachItem("Attach.TakePhoto", image_AttachTakePhoto(), image_AttachTakePhotoHighlighted(),
                                         [weak](std::any) {
                                             if (auto self = weak.lock()) self->takePhoto();
                                         });
    // Without a camera there is nothing to take a photo with.
    photo->setEnabled(CameraStill::available());
    menu->addItem(photo);
    return menu;
}

void MessagesBottomView::attachButtonPressed() {
    attachButton_->setSelected(true);
    // Made at the first opening and reused. The button is set as its hover view, so that the
    // pointer resting on the button counts along with the menu itself.
    if (!menuPopover_) {
        menuPopover_ = OVMenuPopover::make(attachMenu());
        menuPopover_->setHoverView(attachButton_);
    }
    // The pointer can enter the button again while the menu is open; the button is then only
    // marked as selected, and the popover is not placed a second time.
    if (menuPopover_->isShown()) return;
    std::weak_ptr<MessagesBottomView> weak = self();
    // The selected look lasts as long as the menu: it is set on entry and taken back here, however
    // the popover was closed.
    menuPopover_->didCloseBlock = [weak](OVMenuPopover&) {
        if (auto self = weak.lock()) self->attachButton_->setSelected(false);
    };
    menuPopover_->showRelativeToRect(attachButton_->bounds().offsetBy(80, 10), *attachButton_, plat::RectEdge::MaxY);
    plat::Window* main = window();
    const auto& shown = menuPopover_->popoverWindow();
    if (!main || !shown) return;
    // Where the first item stands, for whoever drives the menu from outside.
    const plat::Rect menuFrame = shown->contentRect(), mainFrame = main->contentRect();
    // Both frames are on the screen, so the main window's origin is subtracted. The x is the
    // middle of the menu; the y is its top less half an item and 4 more. A menu top at 300 over a
    // window bottom at 100 gives 200 before those are taken off.
    LUM_LOG_INFO("the attach menu is shown; its first item is at %d,%d from the window's bottom left",
                 int(menuFrame.minX() - mainFrame.minX() + menuFrame.width() / 2),
                 int(menuFrame.maxY() - mainFrame.minY() - OVMenuItemView::kHeight / 2 - 4));
}

// The result is that of CameraStill::take, while the picture comes through the callback. No
// picture, or a bar that is gone by then, ends it quietly; otherwise image_ receives the PNG
// bytes.
bool MessagesBottomView::takePhoto() {
    std::weak_ptr<MessagesBottomView> weak = self();
    return CameraStill::take([weak](std::optional<std::string> png) {
        auto self = weak.lock();
        if (!self || !png) return;
        LUM_LOG_INFO("the camera's still goes to the conversation");
        if (self->image_) self->image_(std::nullopt, *png);
    });
}

void MessagesBottomView::smileButtonClick() {
    std::shared_ptr<EmojiPicker> picker = EmojiPicker::instance();
    std::shared_ptr<OVViewController> content = picker ? picker->viewController() : nullptr;
    if (!content) {
        LUM_LOG_ERROR("no emoji picker is installed");
        return;
    }
    std::weak_ptr<MessagesBottomView> weak = self();
    // The picker is shared, so its handler is set again at each opening: emoji go to the bar that
    // opened it last. This happens before the early return below, which leaves an open popover in
    // place.
    picker->setInsertEmoji([weak](const std::string& emoji) {
        if (auto self = weak.lock()) self->insertEmoji(emoji);
    });
    smileButton_->setSelected(true);
    // Hover and click both lead here, so a click after the hover finds the picker already open in
    // this bar's popover and changes nothing.
    if (smilePopover_ && smilePopover_->isShown() && content->popover() == smilePopover_) return;
    // The picker's screen lives in one popover at a time.
    if (auto previous = content->popover(); previous && previous->isShown()) previous->close();
    // The old popover is reused only while it still holds the picker's screen. Once another
    // popover has taken that screen, a new one is needed.
    if (!smilePopover_ || content->popover() != smilePopover_) smilePopover_ = OVPopover::make(content);
    smilePopover_->showRelativeToRect(smileButton_->bounds().offsetBy(0, 4), *smileButton_, plat::RectEdge::MaxY);
    picker->showPopovers();
    LUM_LOG_INFO("the emoji picker is shown");
}

// As the attach menu's hover view: checked again while the pointer is over the picker.
void MessagesBottomView::smileHoverExit() {
    plat::EventMonitor::trackMouse();
    std::weak_ptr<MessagesBottomView> weak = self();
    // The delay gives the pointer time to cross from the button to the picker. Each check ends in
    // one of three ways: pointer on the button, stop, as leaving it starts a new check; pointer
    // over the picker, check again later; anywhere else, close.
    plat::dispatchMainAfter(OVMenuPopover::kHoverExitDelay, [weak] {
        auto self = weak.lock();
        if (!self || !self->smilePopover_ || !self->smilePopover_->isShown() || self->smileButton_->isHovered()) return;
        const plat::Point mouse = plat::EventMonitor::mouseLocation();
        if (self->smilePopover_->window().contentRect().contains(mouse)) return self->smileHoverExit();
        self->smilePopover_->close();
        self->smileButton_->setSelected(false);
        LUM_LOG_INFO("the emoji picker closed: the pointer left it");
    });
}

}  // namespace lumoro
