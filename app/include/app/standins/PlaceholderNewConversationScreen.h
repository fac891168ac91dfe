#pragma once
// The new-conversation screen until the dialog list brings it: it keeps the
// flow, the users left out, the choose callback and title it was given.

#include <string>
#include <vector>

#include "app/screens/NewConversationScreen.h"

namespace lumoro {

class PlaceholderNewConversationScreen : public NewConversationScreen {
public:
    using NewConversationScreen::NewConversationScreen;
    void setCurrentAction(int action) override { action_ = action; }
    int currentAction() const override { return action_; }
    void setFilter(std::vector<int32_t> userIds) override { filter = std::move(userIds); }
    void setChoose(Choose choose) override { this->choose = std::move(choose); }
    void setChooseButtonTitle(const std::string& title) override { chooseTitle = title; }
    void actionGoBack() override { action_ = 0; }
    void actionCreateChat() override { action_ = 1; }
    void actionCreateSecretChat() override { action_ = 2; }
    std::vector<int32_t> filter;
    Choose choose;
    std::string chooseTitle;

private:
    int action_ = 0;
};

}  // namespace lumoro
