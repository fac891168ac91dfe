#include "app/CallHistoryPaneScreens.h"

#include "app/RightViewController.h"
#include "app/Sorvanta.h"
#include "calls/CallHistoryRowView.h"
#include "calls/DialogsCallViewController.h"
#include "chat/ui/search/OneToOneDialog.h"
#include "directory/model/DirectoryHolder.h"
#include "directory/model/lumDirectoryUser.h"
#include "platform/core/Log.h"
#include "uikit/views/OVView.h"

namespace lumoro {
namespace {

RightViewController* rightPane() { return dynamic_cast<RightViewController*>(Sorvanta::rightViewController()); }

// The one-to-one conversation with the row's party: the directory user's,
// else the number's own (a caller from outside the directory); none without a number.
std::shared_ptr<TL_conversation> conversationOf(const CallHistoryItem& item, sqlBase& store) {
    if (CallHistoryRowItem::isConversationRow(item)) return item.conversation;  // moved up, a conference's
    const std::string number = item.getRecordPhoneNumber();
    if (number.empty()) {
        LUM_LOG_INFO("the call history row names no number: no conversation to open");
        return nullptr;
    }
    DirectoryHolder* directory = DirectoryHolder::installed();
    std::shared_ptr<lumDirectoryUser> user = directory ? directory->getUserInfo(number) : nullptr;
    if (!user) {
        LUM_LOG_INFO("the call history row's party is not in the directory: the conversation with the number opens");
        return oneToOneDialogWithNumber(store, number);
    }
    LUM_LOG_INFO("the call history row opens the conversation with %s", user->lumUserId().c_str());
    return oneToOneDialogFor(store, user);
}

}  // namespace

std::shared_ptr<plat::View> CallHistoryPaneScreens::makeList(PaneList list, plat::Rect frame) {
    if (list != PaneList::CallHistory) return rest_.makeList(list, frame);
    CallHistoryListLinks links;
    sqlBase* store = &store_;
    links.open = [store](const CallHistoryItem& item) {
        auto conversation = conversationOf(item, *store);
        if (auto* right = rightPane(); conversation && right) right->showByDialog1(conversation, std::any());
    };
    links.isModalViewActive = [] {
        auto* right = rightPane();
        return right && right->isModalViewActive();
    };
    links.modalViewSendAction = [store](const CallHistoryItem& item) {
        auto conversation = conversationOf(item, *store);
        if (auto* right = rightPane(); conversation && right) right->modalViewSendAction(conversation);
    };
    history_ = DialogsCallViewController::make(loader_, frame, std::move(links));
    history_->view()->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    return history_->view();
}

}  // namespace lumoro
