#pragma once
// The right pane's group chat and broadcast list information screens as
// the shell drives them, over the chat screens' panels: the subject's id
// names the chat (in the chats cache) or the broadcast list (in the chat
// store); its panel's navigation views become the screen's.

#include <memory>

#include "app/screens/RightPaneScreen.h"
#include "chat/ui/conversation/BroadcastInfoViewController.h"

namespace lumoro {

class ChatInfoPaneScreen : public RightPaneScreen {
public:
    // `broadcast`: the broadcast list panel, else the group chat one.
    ChatInfoPaneScreen(plat::Rect frame, bool broadcast);
    void loadView() override;
    void setSubject(const PaneSubject& subject) override;
    const PaneSubject& subject() const override { return subject_; }
    const std::shared_ptr<ChatInfoViewController>& panel() const { return panel_; }

private:
    void takeNavigationViews();
    bool broadcast_;
    std::shared_ptr<ChatInfoViewController> panel_;
    PaneSubject subject_;
};

}  // namespace lumoro
