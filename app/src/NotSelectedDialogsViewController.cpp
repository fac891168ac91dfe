/*
 * Fills the right pane with a centred hint while no conversation is chosen. On appearing it
 * announces an empty dialog selection to the rest of the application and takes the keyboard focus
 * off whatever had it.
 */
#include "app/NotSelectedDialogsViewController.h"

#include "schema/local/TL_conversation.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Window.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

NotSelectedDialogsViewController::NotSelectedDialogsViewController(plat::Rect frame) : RightPaneScreen(frame) {
    setIsNavigationBarHidden(true);
}

void NotSelectedDialogsViewController::loadView() {
    const plat::Rect frame = frameInit();
    auto view = OVView::make(frame);
    view->setBackgroundColor(plat::Color::white(1));
    view->setWantsLayer(true);
    view->setAutoresizesSubviews(true);
    textField_ = OVTextField::defaultTextField();
    textField_->setBezeled(false);
    textField_->setEditable(false);
    textField_->setSelectable(false);
    textField_->setFont(plat::Font::named("HelveticaNeue", 14));
    textField_->setTextColor(plat::Color::rgb255(0xA0, 0xA0, 0xA0));
    textField_->setAlignment(plat::TextAlignment::Center);
    textField_->setStringValue(LocalizedStringTable::lookup("Conversation.SelectConversation"));
    // The label is fitted to its localized text before it is measured; the container below takes
    // exactly that size.
    textField_->sizeToFit();
    const plat::Size size = textField_->frame().size;
    // Centres by halving the spare space: a label 200 wide in a pane of 600 starts at (600 - 200)
    // / 2 = 200.
    auto container = OVView::make(plat::Rect{(frame.width() - size.width) / 2, (frame.height() - size.height) / 2,
                                             size.width, size.height});
    // All four margins are flexible and the size is not, so the container stays centred when the
    // pane is resized.
    container->setAutoresizingMask(plat::Autoresizing::MinXMargin | plat::Autoresizing::MaxXMargin |
                                   plat::Autoresizing::MinYMargin | plat::Autoresizing::MaxYMargin);
    textField_->setFrameOrigin({0, 0});
    container->addSubview(textField_);
    view->addSubview(container);
    setView(view);
}

// Does nothing before the view is loaded, so that asking for the window doesn't build it.
void NotSelectedDialogsViewController::resignFocus() {
    if (!isViewLoaded()) return;
    if (plat::Window* window = view()->window()) window->makeFirstResponder(nullptr);
}

void NotSelectedDialogsViewController::viewWillAppear(bool animated) {
    RightPaneScreen::viewWillAppear(animated);
    resignFocus();
    auto info = std::make_shared<UserInfo>();
    // The null conversation is the message itself: it tells listeners that no dialog is selected.
    // It is stored under its exact pointer type, so that it can be read back as that type.
    info->set(KEY_DIALOG, std::shared_ptr<TL_conversation>());
    info->set("sender", std::static_pointer_cast<NotSelectedDialogsViewController>(shared_from_this()));
    Notification::performData("ChangeDialogSelection", info);
}

void NotSelectedDialogsViewController::viewDidAppear(bool animated) {
    RightPaneScreen::viewDidAppear(animated);
    resignFocus();
    LUM_LOG_INFO("no conversation is selected: %s", textField_ ? textField_->stringValue().c_str() : "");
    std::weak_ptr<NotSelectedDialogsViewController> weak =
        std::static_pointer_cast<NotSelectedDialogsViewController>(shared_from_this());
    // Focus is dropped once more after the current main-queue work, in case something later in the
    // same turn takes it. The weak pointer covers a screen that is gone by then.
    plat::dispatchMain([weak] {
        if (auto self = weak.lock()) self->resignFocus();
    });
}

}  // namespace lumoro
