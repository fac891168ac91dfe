#pragma once
// The two panes of the main window until their screens are built: a left
// column that names what it will list, and a right pane that opens a
// conversation as its title and an input line (Return sends the line through
// the chat engine), or a "no conversation" notice.

#include <memory>
#include <optional>

#include "app/Panes.h"
#include "platform/ui/TextField.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class PlaceholderLeftPane : public OVViewController, public LeftPane {
public:
    using OVViewController::OVViewController;
    void loadView() override;
    void newMessage(std::any sender) override;
    void newGroup(std::any sender) override;
    void newSecretChat(std::any sender) override;
    void setUnreadCount(int count) override;
    int unreadCount() const { return unread_; }

private:
    std::shared_ptr<plat::TextField> badge_;
    int unread_ = 0;
};

class PlaceholderRightPane : public OVViewController, public RightPane {
public:
    using OVViewController::OVViewController;
    void loadView() override;

    void showConversation(const ChatUserRef& user, std::any sender) override;
    std::optional<ChatUserRef> currentConversation() const override { return conversation_; }
    void setStringValueToTextField(const std::string& text) override;
    std::string inputText() const override;
    void drop() override;
    void showNotSelectedDialog() override;
    void showUserInfoPage(const ChatUserRef& user) override;
    bool isActiveDialog() const override { return conversation_.has_value() && !userPage_; }
    bool isModalViewActive() const override { return false; }
    void hideModalView(bool, bool) override {}
    void navigationGoBack() override;

    const std::shared_ptr<plat::TextField>& inputField() const { return input_; }

private:
    void sendInput();
    void refresh();

    std::optional<ChatUserRef> conversation_;
    bool userPage_ = false;
    std::shared_ptr<plat::TextField> title_;
    std::shared_ptr<plat::TextField> notice_;
    std::shared_ptr<plat::TextField> input_;
};

}  // namespace lumoro
