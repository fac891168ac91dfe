#pragma once
// The conversation screen until the chat screens are built: the open
// conversation's name over an input line (Return sends the line to a
// one-to-one conversation through the chat engine). It keeps what the panes
// hand it in plain lists: the conversations loaded, the messages forwarded,
// the contacts shared and the files sent; a load counts as one table update
// and runs the waiting hook.

#include <memory>
#include <string>
#include <vector>

#include "app/screens/ConversationScreen.h"
#include "platform/ui/TextField.h"

namespace lumoro {

class PlaceholderConversationScreen : public ConversationScreen {
public:
    struct Forward {
        ConversationPtr target;
        std::vector<int32_t> messageIds;
    };
    struct SentFile {
        std::string path;
        bool asDocument;
        uint64_t bytes;
    };

    using ConversationScreen::ConversationScreen;
    void loadView() override;

    ConversationPtr dialog() const override { return dialog_; }
    void setCurrentConversation(const ConversationPtr& conversation, int32_t jump, const std::string& filter) override;
    void setCurrentConversation1(const ConversationPtr& conversation, int32_t jump, const std::string& filter) override;
    MessageList selectedMessages() const override { return selected_; }
    void setSelectedMessages(MessageList messages) { selected_ = std::move(messages); }
    void cancelSelectionAndScrollToBottom() override { selected_.clear(); }
    void setDidUpdatedTable(Hook hook) override { hook_ = std::move(hook); }
    const Hook& didUpdatedTable() const override { return hook_; }
    void forwardMessages(const MessageList& messages, const ConversationPtr& target, Completion done) override;
    void shareContact(const ChatUserRef& user, const ConversationPtr& target, Completion done) override;
    bool sendFile(const std::string& path, bool asDocument) override;
    std::string nameOf(const TL_conversation& conversation) const override;
    void setStringValueToTextField(const std::string& text) override;
    std::string inputText() const override;
    void drop() override;

    int loads() const { return loads_; }
    const std::vector<Forward>& forwarded() const { return forwarded_; }
    const std::vector<std::pair<ChatUserRef, ConversationPtr>>& shared() const { return shared_; }
    const std::vector<SentFile>& sentFiles() const { return sentFiles_; }
    const std::shared_ptr<plat::TextField>& inputField() const { return input_; }
    std::shared_ptr<plat::View> keyView() override { return input_; }

private:
    void load(const ConversationPtr& conversation);
    void refresh();
    void sendInput();

    ConversationPtr dialog_;
    MessageList selected_;
    Hook hook_;
    int loads_ = 0;
    std::vector<Forward> forwarded_;
    std::vector<std::pair<ChatUserRef, ConversationPtr>> shared_;
    std::vector<SentFile> sentFiles_;
    std::shared_ptr<plat::TextField> title_;
    std::shared_ptr<plat::TextField> input_;
};

}  // namespace lumoro
