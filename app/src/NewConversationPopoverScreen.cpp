/*
 * Hosts the new-conversation controller inside a popover screen and lends it that popover.
 */
#include "app/NewConversationPopoverScreen.h"

namespace lumoro {

NewConversationPopoverScreen::NewConversationPopoverScreen(plat::Rect frame, ComposeLinks links)
    : NewConversationScreen(frame),
      screen_(OVViewController::make<NewConversationViewController>(frame, std::move(links))) {}

void NewConversationPopoverScreen::loadView() {
    // Held weakly, because this screen owns screen_ and a strong pointer in its callback would
    // keep both alive for good.
    std::weak_ptr<OVViewController> weakSelf = weak_from_this();
    screen_->setPopoverSource([weakSelf]() -> std::shared_ptr<OVPopover> {
        auto self = weakSelf.lock();
        return self ? self->popover() : nullptr;
    });
    setView(screen_->view());
}

}  // namespace lumoro
