#pragma once
// The right pane's key screen of a secret chat as the shell drives it: the
// subject's id names the secret chat (in the chats cache).

#include <memory>

#include "app/screens/RightPaneScreen.h"
#include "chat/ui/conversation/EncryptedKeyViewController.h"

namespace lumoro {

class EncryptedKeyPaneScreen : public RightPaneScreen {
public:
    explicit EncryptedKeyPaneScreen(plat::Rect frame);
    void loadView() override;
    void setSubject(const PaneSubject& subject) override;
    const PaneSubject& subject() const override { return subject_; }
    const std::shared_ptr<EncryptedKeyViewController>& keyScreen() const { return screen_; }

private:
    std::shared_ptr<EncryptedKeyViewController> screen_;
    PaneSubject subject_;
};

}  // namespace lumoro
