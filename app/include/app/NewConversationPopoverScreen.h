/*
 * Adapts a compose view controller to the shell's interface by delegation: the inline overrides
 * pass their calls straight to the held screen and keep no copy of the action or filter here. They
 * dereference the pointer unchecked, so it must be set before the first of them runs.
 */
#pragma once
// The left pane's new-conversation popover in the running program: the
// compose subsystem's `NewConversationViewController`, which finds this
// screen's popover, behind the shell's `NewConversationScreen`.

#include <memory>

#include "app/screens/NewConversationScreen.h"
#include "chat/ui/compose/NewConversationViewController.h"

namespace lumoro {

class NewConversationPopoverScreen : public NewConversationScreen {
public:
    NewConversationPopoverScreen(plat::Rect frame, ComposeLinks links);
    void loadView() override;

    void setCurrentAction(int action) override { screen_->setCurrentAction(action); }
    int currentAction() const override { return screen_->currentAction(); }
    // Taken by value and moved on, so a temporary list reaches the call without being copied.
    void setFilter(std::vector<int32_t> userIds) override { screen_->setFilter(std::move(userIds)); }
    void setChoose(Choose choose) override { screen_->setChoose(std::move(choose)); }
    void setChooseButtonTitle(const std::string& title) override { screen_->setChooseButtonTitle(title); }
    void actionGoBack() override { screen_->actionGoBack(); }
    void actionCreateChat() override { screen_->actionCreateChat(); }
    void actionCreateSecretChat() override { screen_->actionCreateSecretChat(); }
    // Only the held screen's version runs; the base class's is not called.
    void viewWillAppear(bool animated) override { screen_->viewWillAppear(animated); }
    void viewDidAppear(bool animated) override { screen_->viewDidAppear(animated); }

    // Returns a reference to the member: copy the pointer to keep the screen beyond this object's
    // life.
    const std::shared_ptr<NewConversationViewController>& screen() const { return screen_; }

private:
    std::shared_ptr<NewConversationViewController> screen_;
};

}  // namespace lumoro
