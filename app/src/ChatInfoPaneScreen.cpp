#include "app/ChatInfoPaneScreen.h"

#include "app/InfoPanelLinks.h"
#include "chat/engine/BroadcastManager.h"
#include "chat/engine/ChatsManager.h"
#include "chat/store/Storage.h"
#include "platform/core/Log.h"

namespace lumoro {

ChatInfoPaneScreen::ChatInfoPaneScreen(plat::Rect frame, bool broadcast) : RightPaneScreen(frame), broadcast_(broadcast) {
    auto takeRight = [this](const std::shared_ptr<OVView>& view) { setRightNavigationBarView(view); };
    if (broadcast)
        panel_ = OVViewController::make<BroadcastInfoViewController>(frame, paneInfoLinks(takeRight));
    else
        panel_ = OVViewController::make<ChatInfoViewController>(frame, paneInfoLinks(takeRight));
}

void ChatInfoPaneScreen::loadView() {
    setView(panel_->view());
    takeNavigationViews();
}

void ChatInfoPaneScreen::takeNavigationViews() {
    setLeftNavigationBarView(panel_->leftNavigationBarView());
    setCenterNavigationBarView(panel_->centerNavigationBarView());
    setRightNavigationBarView(panel_->rightNavigationBarView());
}

void ChatInfoPaneScreen::setSubject(const PaneSubject& subject) {
    subject_ = subject;
    (void)view();
    if (broadcast_) {
        std::shared_ptr<TL_broadcast> shown = BroadcastManager::sharedManager().find(subject.id);
        if (!shown)
            for (const auto& list : Storage::manager().broadcastList())
                if (list && list->n_id == subject.id) shown = list;
        if (!shown) LUM_LOG_INFO("broadcast list %d is not stored: its panel shows no members", subject.id);
        else LUM_LOG_INFO("the panel of broadcast list %d shows %zu members", subject.id, shown->participants.size());
        std::static_pointer_cast<BroadcastInfoViewController>(panel_)->setBroadcast(shown);
    } else {
        auto chat = ChatsManager::sharedManager().findChat(subject.id);
        if (!chat) LUM_LOG_INFO("chat %d is not in the chats cache: its panel shows no members", subject.id);
        panel_->setChat(chat);
    }
    takeNavigationViews();
}

}  // namespace lumoro
