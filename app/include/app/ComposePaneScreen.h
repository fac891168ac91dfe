#pragma once
// The right pane's compose screens as the shell drives them: the subject's
// object is the flow's `ComposeAction`, handed to the chat screens'
// compose screen, whose navigation views become the pane screen's; the
// appearing and disappearing calls are passed on. `composePaneLinks` gives
// the flows the running program's right pane, services and alert.

#include <memory>

#include "app/screens/RightPaneScreen.h"
#include "chat/ui/compose/ComposeLinks.h"
#include "chat/ui/compose/ComposeViewController.h"

namespace lumoro {

struct ConversationLinks;

class ComposePaneScreen : public RightPaneScreen {
public:
    ComposePaneScreen(plat::Rect frame, std::shared_ptr<ComposeViewController> screen)
        : RightPaneScreen(frame), screen_(std::move(screen)) {}
    void loadView() override;
    void setSubject(const PaneSubject& subject) override;
    const PaneSubject& subject() const override { return subject_; }
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    const std::shared_ptr<ComposeViewController>& screen() const { return screen_; }

private:
    void takeNavigationViews();
    std::shared_ptr<ComposeViewController> screen_;
    PaneSubject subject_;
};

// The compose flows' neighbours in the running program, over the
// conversation screen's services.
ComposeLinks composePaneLinks(const ConversationLinks& conversation);

}  // namespace lumoro
