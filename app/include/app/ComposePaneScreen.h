#pragma once
// The right pane's compose screens as the shell drives them: the subject's
// object is the flow's `ComposeAction`, handed to the compose screen (the
// chat screens' or the conference creation screen), whose navigation views
// become the pane screen's; the appearing and disappearing calls are
// passed on. `composePaneLinks` gives
// the flows the running program's right pane, services and alert.

#include <functional>
#include <memory>

#include "app/screens/RightPaneScreen.h"
#include "chat/ui/compose/ComposeLinks.h"
#include "chat/ui/compose/ComposeViewController.h"

namespace lumoro {

struct ConversationLinks;

class ComposePaneScreen : public RightPaneScreen {
public:
    using ActionSetter = std::function<void(const std::shared_ptr<ComposeAction>& action)>;

    ComposePaneScreen(plat::Rect frame, std::shared_ptr<ComposeViewController> screen);
    // Any screen that takes a flow through `setAction`.
    ComposePaneScreen(plat::Rect frame, std::shared_ptr<OVViewController> screen, ActionSetter setAction)
        : RightPaneScreen(frame), screen_(std::move(screen)), setAction_(std::move(setAction)) {}
    void loadView() override;
    void setSubject(const PaneSubject& subject) override;
    const PaneSubject& subject() const override { return subject_; }
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    const std::shared_ptr<OVViewController>& screen() const { return screen_; }

private:
    void takeNavigationViews();
    std::shared_ptr<OVViewController> screen_;
    ActionSetter setAction_;
    PaneSubject subject_;
};

// The compose flows' neighbours in the running program, over the
// conversation screen's services.
ComposeLinks composePaneLinks(const ConversationLinks& conversation);

}  // namespace lumoro
