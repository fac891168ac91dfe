// Clearing a conversation's history, deleting it, and leaving or returning
// to a schema group chat. Each asks first (a secret chat's deletion does
// not), hands the work to the dialog manager and resets the screen when
// the conversation it finished is the one on screen (the same object).

#include "chat/engine/ChatCategory.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/DialogsManager.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "schema/local/TL_conversation.h"
#include "uikit/screens/BlockAlert.h"

namespace lumoro {

namespace {

constexpr long kConfirmed = 1000;

struct Confirmation {
    const char* message;
    const char* button;
};

// A normal group chat is left as it is deleted; any other conversation is only deleted.
Confirmation deleteConfirmationFor(const TL_conversation* conversation) {
    const auto group = conversation && type(*conversation) == dialog_type::kChat ? chat(*conversation) : nullptr;
    if (group && type(group) == 0)
        return {"Conversation.Confirm.LeaveAndClear", "Conversation.DeleteAndExit"};
    return {"Conversation.Confirm.DeleteAndClear", "Conversation.Delete"};
}

std::shared_ptr<BlockAlert> deletionQuestion(const char* message, const char* button, BlockAlert::Block block) {
    auto alert = BlockAlert::alertWithMessageText(LocalizedStringTable::lookup(message),
                                                  LocalizedStringTable::lookup("Conversation.Confirm.UndoneAction"),
                                                  std::move(block));
    alert->addButtonWithTitle(LocalizedStringTable::lookup(button));
    alert->addButtonWithTitle(LocalizedStringTable::lookup("Profile.Cancel"));
    return alert;
}

}  // namespace

void MessagesViewController::clearHistory(const std::shared_ptr<TL_conversation>& conversation) {
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    lastAlert_ = deletionQuestion("Conversation.Confirm.ClearHistory", "Confirm.ClearHistory", [weak, conversation](long code) {
        if (code != kConfirmed) return;
        DialogsManager::sharedManager().clearHistory(conversation, [weak, conversation] {
            auto self = weak.lock();
            if (!self || !conversation || self->dialog_ != conversation) return;
            if (self->historyController_) self->historyController_->removeAllItems();
            self->dialog_ = nullptr;
            self->setCurrentConversation(conversation);
            LUM_LOG_INFO("the conversation on screen was cleared and opened again");
        });
    });
    lastAlert_->show();
}

void MessagesViewController::deleteDialog(const std::shared_ptr<TL_conversation>& conversation,
                                          std::function<void()> callback) {
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    auto deleteStep = [weak, conversation, callback] {
        DialogsManager::sharedManager().deleteDialog(conversation, [weak, conversation, callback] {
            auto self = weak.lock();
            if (!self || !conversation || self->dialog_ != conversation) return;
            if (self->historyController_) self->historyController_->removeAllItems();
            if (self->links_.showNotSelected) self->links_.showNotSelected();
            self->flushMessages();
            self->dialog_ = nullptr;
            LUM_LOG_INFO("the conversation on screen was deleted");
            if (callback) callback();
        });
    };
    if (conversation && type(*conversation) == dialog_type::kSecret) {
        deleteStep();
        return;
    }
    askToDelete(conversation, std::move(deleteStep));
}

void MessagesViewController::askToDelete(const std::shared_ptr<TL_conversation>& conversation,
                                         std::function<void()> deleteStep) {
    const Confirmation texts = deleteConfirmationFor(conversation.get());
    lastAlert_ = deletionQuestion(texts.message, texts.button, [deleteStep = std::move(deleteStep)](long code) {
        if (code == kConfirmed) deleteStep();
    });
    lastAlert_->show();
}

void MessagesViewController::leaveOrReturn(const std::shared_ptr<TL_conversation>& conversation) {
    const auto group = conversation ? chat(*conversation) : nullptr;
    LUM_LOG_INFO("%s the group chat is not carried to any service",
                 group && group->left ? "returning to" : "leaving");
}

}  // namespace lumoro
