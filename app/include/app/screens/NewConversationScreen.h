#pragma once
// What the left pane needs of the new-conversation screen it shows in its
// popover: the flow (0 new message, 1 new group chat, 2 new secret chat,
// 3 choosing users for a caller), the users left out, what choosing hands
// back and the choose button's title, and steering a screen already shown.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uikit/screens/OVViewController.h"

namespace lumoro {

class NewConversationScreen : public OVViewController {
public:
    using Choose = std::function<void(const std::vector<int32_t>& userIds)>;
    using OVViewController::OVViewController;

    virtual void setCurrentAction(int action) = 0;
    virtual int currentAction() const = 0;
    virtual void setFilter(std::vector<int32_t> userIds) = 0;
    virtual void setChoose(Choose choose) = 0;
    virtual void setChooseButtonTitle(const std::string& title) = 0;
    virtual void actionGoBack() = 0;
    virtual void actionCreateChat() = 0;
    virtual void actionCreateSecretChat() = 0;
};

}  // namespace lumoro
