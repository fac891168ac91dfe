/*
 * Shows the key of a secret chat as a screen of the right pane. The inner controller does the
 * work: loadView() lends out its view and its left and centre bar views, and setSubject() finds
 * the chat by id and passes it on.
 */
#include "app/EncryptedKeyPaneScreen.h"

#include "app/RightViewController.h"
#include "app/Sorvanta.h"
#include "chat/engine/ChatsManager.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {
EncryptedKeyLinks keyScreenLinks() {
    EncryptedKeyLinks links;
    links.goBack = [] {
        // The pane is looked up at each call, so no pointer to it is kept; without one nothing
        // happens.
        if (auto* right = dynamic_cast<RightViewController*>(Sorvanta::rightViewController())) right->navigationGoBack();
    };
    return links;
}
}  // namespace

EncryptedKeyPaneScreen::EncryptedKeyPaneScreen(plat::Rect frame)
    : RightPaneScreen(frame), screen_(OVViewController::make<EncryptedKeyViewController>(frame, keyScreenLinks())) {}

void EncryptedKeyPaneScreen::loadView() {
    setView(screen_->view());
    setLeftNavigationBarView(screen_->leftNavigationBarView());
    setCenterNavigationBarView(screen_->centerNavigationBarView());
}

void EncryptedKeyPaneScreen::setSubject(const PaneSubject& subject) {
    subject_ = subject;
    (void)view();
    auto chat = ChatsManager::sharedManager().findEncryptedChat(subject.id);
    if (!chat) LUM_LOG_INFO("secret chat %d is not in the chats cache: no key to show", subject.id);
    // Called in both cases, with null when the cache has no such chat.
    screen_->showForChat(chat);
    LUM_LOG_INFO("the key screen of secret chat %d is shown", subject.id);
}

}  // namespace lumoro
