#include "app/ComposePaneScreen.h"

#include "app/RightViewController.h"
#include "app/Sorvanta.h"
#include "chat/ui/conversation/ConversationLinks.h"
#include "chat/ui/search/OneToOneDialog.h"
#include "directory/model/DirectoryHolder.h"
#include "platform/core/MainQueue.h"
#include "store/sqlBase.h"
#include "uikit/screens/BlockAlert.h"

namespace lumoro {

namespace {

RightViewController* composeRightPane() {
    return dynamic_cast<RightViewController*>(Sorvanta::rightViewController());
}

// The alert keeps itself until it is answered.
void showComposeAlert(const std::string& title, const std::string& text) {
    auto kept = std::make_shared<std::shared_ptr<BlockAlert>>();
    *kept = BlockAlert::alertWithMessageText(title, text, [kept](long) {
        plat::dispatchMain([alert = std::move(*kept)] {});
    });
    (*kept)->show();
}

}  // namespace

ComposePaneScreen::ComposePaneScreen(plat::Rect frame, std::shared_ptr<ComposeViewController> screen)
    : ComposePaneScreen(frame, screen, [screen = std::weak_ptr<ComposeViewController>(screen)](
                                           const std::shared_ptr<ComposeAction>& action) {
          if (auto shown = screen.lock()) shown->setAction(action);
      }) {}

void ComposePaneScreen::loadView() {
    setView(screen_->view());
    takeNavigationViews();
}

void ComposePaneScreen::takeNavigationViews() {
    setLeftNavigationBarView(screen_->leftNavigationBarView());
    setCenterNavigationBarView(screen_->centerNavigationBarView());
    setRightNavigationBarView(screen_->rightNavigationBarView());
}

void ComposePaneScreen::setSubject(const PaneSubject& subject) {
    subject_ = subject;
    (void)view();
    auto action = std::const_pointer_cast<ComposeAction>(std::static_pointer_cast<const ComposeAction>(subject.object));
    setAction_(action);
    takeNavigationViews();
}

void ComposePaneScreen::viewWillAppear(bool animated) {
    screen_->viewWillAppear(animated);
    takeNavigationViews();
}

void ComposePaneScreen::viewDidAppear(bool animated) {
    RightPaneScreen::viewDidAppear(animated);
    screen_->viewDidAppear(animated);
}

void ComposePaneScreen::viewDidDisappear(bool animated) { screen_->viewDidDisappear(animated); }

ComposeLinks composePaneLinks(const ConversationLinks& conversation) {
    ComposeLinks links;
    links.showComposeCreateChat = [](const std::shared_ptr<ComposeAction>& action) {
        if (auto* right = composeRightPane()) right->showComposeCreateChat(action);
    };
    links.showComposePicker = [](const std::shared_ptr<ComposeAction>& action) {
        if (auto* right = composeRightPane()) right->showComposeWithAction(action);
    };
    links.goBack = [] {
        if (auto* right = composeRightPane()) right->navigationGoBack();
    };
    links.openConversation = [](const std::shared_ptr<TL_conversation>& opened) {
        if (auto* right = composeRightPane()) right->showByDialog1(opened, std::any());
    };
    links.openUserConversation = [](const std::shared_ptr<lumDirectoryUser>& user) {
        auto* right = composeRightPane();
        auto dialog = user ? oneToOneDialogFor(sqlBase::shareMyDdataBase(), user) : nullptr;
        if (right && dialog) right->showByDialog1(dialog, std::any());
    };
    links.alert = showComposeAlert;
    links.api = conversation.api;
    links.telephony = conversation.telephony;
    links.directory = [] {
        DirectoryHolder* holder = DirectoryHolder::installed();
        return holder ? holder->companyDirectory() : nullptr;
    };
    return links;
}

}  // namespace lumoro
