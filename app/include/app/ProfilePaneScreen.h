#pragma once
// The right pane's profile screen as the shell drives it, over the chat
// screens' `UserInfoViewController`: the subject's id names the chat user
// (looked up in the users manager), its object the conversation, if any.

#include <memory>

#include "app/screens/RightPaneScreen.h"
#include "chat/ui/profile/UserInfoViewController.h"

namespace lumoro {

class ProfilePaneScreen : public RightPaneScreen {
public:
    explicit ProfilePaneScreen(plat::Rect frame);
    // The links each profile screen gets.
    static UserInfoLinks userInfoLinks();
    void loadView() override;
    void viewDidAppear(bool animated) override;
    void setSubject(const PaneSubject& subject) override;
    const PaneSubject& subject() const override { return subject_; }
    const std::shared_ptr<UserInfoViewController>& screen() const { return screen_; }

private:
    // The pane's profile screen (it makes one), for the photo row's link.
    static std::weak_ptr<UserInfoViewController>& shownScreen();
    void showNavigationBar();
    std::shared_ptr<UserInfoViewController> screen_;
    PaneSubject subject_;
};

}  // namespace lumoro
