/*
 * Shows a user's profile in the right pane by wrapping a UserInfoViewController. The constructor
 * gives that inner screen its links, the actions behind its rows; setSubject later hands it the
 * user and the conversation, and the inner screen's view and bar views are passed on as this
 * pane's own. The links capture nothing and look up the application, the right pane or the
 * conversation screen when a row is clicked, so each has to cope with finding none.
 */
#include "app/ProfilePaneScreen.h"

#include "directory/ui/UserInfoContainerView.h"
#include "directory/ui/UserInfoview.h"

#include "app/RightViewController.h"
#include "app/Sorvanta.h"
#include "media/images/ChatAvatarImageView.h"
#include "app/neighbours/ShellChat.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/store/HistoryFilters.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "chat/engine/UsersManager.h"
#include "platform/core/Log.h"

namespace lumoro {

std::weak_ptr<UserInfoViewController>& ProfilePaneScreen::shownScreen() {
    // Weak, so the entry does not keep a closed screen alive. It names the profile screen made
    // last, as the constructor overwrites it.
    static std::weak_ptr<UserInfoViewController> shown;
    return shown;
}

UserInfoLinks ProfilePaneScreen::userInfoLinks() {
    UserInfoLinks links;
    // Send message: the one-to-one conversation with the user, made when there is none.
    links.sendMessage = [](const std::shared_ptr<SVUser>& user) {
        Sorvanta* application = Sorvanta::sharedInstance();
        if (!application || !user) return;
        application->showMessagesWithUser(ChatUserRef{user->n_id, user->phone, fullName(user)}, std::any());
    };
    // Share contact: the share panel over the right pane, for a conversation to pick.
    links.shareContact = [](const std::shared_ptr<SVUser>& user) {
        // The cast gives null both when there is no right pane and when it is of another type, so
        // one test covers the two.
        auto* right = dynamic_cast<RightViewController*>(Sorvanta::rightViewController());
        if (right && user) right->showShareContactModalView(ChatUserRef{user->n_id, user->phone, fullName(user)});
        else LUM_LOG_WARN("share contact: no right pane or no user");
    };
    // Shared media: the conversation in the right pane, showing its photos only.
    links.showSharedMedia = [](const std::shared_ptr<TL_conversation>& conversation) {
        auto* right = dynamic_cast<RightViewController*>(Sorvanta::rightViewController());
        if (!right || !conversation) {
            LUM_LOG_WARN("shared media: no right pane or no conversation");
            return;
        }
        // Set first: the conversation may be the one the screen holds already.
        if (auto screen = MessagesViewController::paneScreen())
            screen->setHistoryFilter(PhotoHistoryFilter::filterClass(), false);
        // The filter goes along by its class name as well, for the case that the conversation has
        // yet to be opened.
        right->showByDialog(conversation, 0, PhotoHistoryFilter::filterClass().name(), std::any());
    };
    // A secret chat's key screen, by the chat's id.
    links.showEncryptionKey = [](const std::shared_ptr<TL_conversation>& conversation) {
        auto* right = dynamic_cast<RightViewController*>(Sorvanta::rightViewController());
        // encryptedChat decides whether this is a secret chat; a null result, like a missing
        // conversation, leads to the log line and opens nothing.
        auto secret = conversation ? encryptedChat(*conversation) : nullptr;
        if (right && secret) right->showEncryptedKeyWindow(secret->n_id);
        else LUM_LOG_INFO("the key screen: no secret chat to show");
    };
    links.clearHistory = [](const std::shared_ptr<TL_conversation>& conversation) {
        if (auto screen = MessagesViewController::paneScreen()) screen->clearHistory(conversation);
    };
    // The photo row opens the picture taker of the profile screen's own avatar.
    links.updateProfilePhoto = [] {
        if (auto screen = shownScreen().lock()) screen->avatarImageView()->showUpdateChatPhotoBox();
        else LUM_LOG_WARN("the photo update: no profile screen");
    };
    // The conversation screen deletes the dialog it shows; the row unlocks when it is done.
    links.deleteSecretChat = [](const std::shared_ptr<TL_conversation>&, std::function<void()> done) {
        auto screen = MessagesViewController::paneScreen();
        if (!screen || !screen->dialog()) {
            LUM_LOG_WARN("deleting the secret chat: no conversation is shown");
            // The row waits for done before it unlocks, so it must be called on this early way out
            // too.
            if (done) done();
            return;
        }
        // The dialog deleted is the one on the conversation screen; the conversation passed by the
        // row is not looked at.
        screen->deleteDialog(screen->dialog(), std::move(done));
    };
    return links;
}

ProfilePaneScreen::ProfilePaneScreen(plat::Rect frame)
    : RightPaneScreen(frame), screen_(OVViewController::make<UserInfoViewController>(frame)) {
    shownScreen() = screen_;
    screen_->setLinks(userInfoLinks());
    // showNavigationBar fetches the bar views only when it is called. A right view the inner
    // screen swaps in between arrives through this observer.
    screen_->setRightViewObserver([this](const std::shared_ptr<OVView>& view) { setRightNavigationBarView(view); });
}

void ProfilePaneScreen::loadView() {
    // The inner screen's view is used directly, without a container around it.
    setView(screen_->view());
    showNavigationBar();
}

void ProfilePaneScreen::viewDidAppear(bool animated) {
    RightPaneScreen::viewDidAppear(animated);
    const auto& avatar = screen_->avatarImageView();
    // Window coordinates need a window, so an avatar that is not in one ends the method. What
    // follows here writes positions to the log and changes nothing on the page.
    if (!avatar || !avatar->window()) return;
    const plat::Point centre = avatar->convertPointToWindow({avatar->bounds().midX(), avatar->bounds().midY()});
    LUM_LOG_INFO("the page's picture is at %d,%d from the window's bottom left", int(centre.x), int(centre.y));
    const auto& panel = screen_->panel();
    const auto& notifications = panel ? panel->notificationView() : nullptr;
    if (!notifications || notifications->isHidden()) return;
    // The switch's box stands at the row's left end.
    const plat::Point box = notifications->convertPointToWindow({7, notifications->bounds().midY()});
    LUM_LOG_INFO("the page's notifications switch is at %d,%d from the window's bottom left", int(box.x), int(box.y));
}

void ProfilePaneScreen::showNavigationBar() {
    setLeftNavigationBarView(screen_->leftNavigationBarView());
    setCenterNavigationBarView(screen_->centerNavigationBarView());
    setRightNavigationBarView(screen_->rightNavigationBarView());
}

void ProfilePaneScreen::setSubject(const PaneSubject& subject) {
    subject_ = subject;
    auto user = UsersManager::sharedManager().find(subject.id);
    if (!user) LUM_LOG_INFO("the profile of user %d is shown without a record of the user", subject.id);
    // The cast is unchecked: whoever fills the subject must put a TL_conversation into object, or
    // leave it null.
    auto conversation = std::static_pointer_cast<const TL_conversation>(subject.object);
    auto* right = dynamic_cast<RightViewController*>(Sorvanta::rightViewController());
    // Asks which screen is in front at this moment, and is told to the inner screen before it gets
    // the user.
    screen_->setOpenedFromInfo(right && right->showsInFront(RightScreen::ChatInfo));
    // An unknown user is replaced by an empty one with the same id, so the screen is handed a user
    // in both cases.
    screen_->setUser(user ? user : TL_userEmpty::create(subject.id),
                     std::const_pointer_cast<TL_conversation>(conversation));
    // Fetched again after setUser, so bar views that changed with the user reach the pane.
    showNavigationBar();
    LUM_LOG_INFO("the page of user %d is shown", subject.id);
}

}  // namespace lumoro
