#pragma once
// The new-conversation screen until the dialog list brings it: it keeps the
// flow, the users left out, the choose callback and title it was given.

#include <string>
#include <vector>

#include "app/screens/NewConversationScreen.h"
#include "platform/ui/TextField.h"

namespace lumoro {

class PlaceholderNewConversationScreen : public NewConversationScreen {
public:
    using NewConversationScreen::NewConversationScreen;
    void loadView() override;
    void setCurrentAction(int action) override {
        action_ = action;
        refresh();
    }
    int currentAction() const override { return action_; }
    void setFilter(std::vector<int32_t> userIds) override { filter = std::move(userIds); }
    void setChoose(Choose choose) override { this->choose = std::move(choose); }
    void setChooseButtonTitle(const std::string& title) override { chooseTitle = title; }
    void actionGoBack() override { setCurrentAction(0); }
    void actionCreateChat() override { setCurrentAction(1); }
    void actionCreateSecretChat() override { setCurrentAction(2); }
    std::vector<int32_t> filter;
    Choose choose;
    std::string chooseTitle;

private:
    void refresh();
    int action_ = 0;
    std::shared_ptr<plat::TextField> title_;
};

}  // namespace lumoro
