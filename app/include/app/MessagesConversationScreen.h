#pragma once
// The right pane's conversation screen as the shell drives it, over the
// chat screens' `MessagesViewController`: it shows that screen's view and
// navigation-bar views, opens what the pane hands it and forwards the kit's
// hooks, forwards picked messages and shares contacts into what it holds.

#include <memory>

#include "app/screens/ConversationScreen.h"
#include "chat/ui/conversation/MessagesViewController.h"

namespace lumoro {

class MessagesConversationScreen : public ConversationScreen {
public:
    MessagesConversationScreen(plat::Rect frame, ConversationLinks links);
    void loadView() override;

    const std::shared_ptr<MessagesViewController>& screen() const { return screen_; }

    ConversationPtr dialog() const override { return screen_->dialog(); }
    void setCurrentConversation(const ConversationPtr& conversation, int32_t jump, const std::string& filter) override;
    void setCurrentConversation1(const ConversationPtr& conversation, int32_t jump, const std::string& filter) override;
    MessageList selectedMessages() const override;
    void cancelSelectionAndScrollToBottom() override;
    void setDidUpdatedTable(Hook hook) override;
    const Hook& didUpdatedTable() const override { return screen_->didUpdatedTable(); }
    void forwardMessages(const MessageList& messages, const ConversationPtr& target, Completion done) override;
    ServiceMessageList selectedServiceMessages() const override;
    void forwardServiceMessages(const ServiceMessageList& messages, const ConversationPtr& target) override;
    void shareContact(const ChatUserRef& user, const ConversationPtr& target, Completion done) override;
    bool sendFile(const std::string& path, bool asDocument) override;
    std::string nameOf(const TL_conversation& conversation) const override;
    void showSearchBox() override { screen_->showSearchBox(); }
    // The message list (its selection, which Ctrl+C copies) and the composer.
    std::vector<KeyStop> keyStops() override;
    void setConnectionBannerState(int state) override;
    void setStringValueToTextField(const std::string& text) override;
    std::string inputText() const override;
    void drop() override;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void backOrClose() override;
    void rightButtonAction() override { screen_->rightButtonAction(); }

private:
    // The screen's bar views become this one's.
    void takeNavigationViews();
    std::shared_ptr<MessagesViewController> screen_;
};

}  // namespace lumoro
