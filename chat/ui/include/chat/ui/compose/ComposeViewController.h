#pragma once
// The base of the compose flows' screens in the right pane: the bar's back
// button ("Compose.Back"), centre title and Done button, whose tap asks the
// current action's behaviour to finish. Each screen refreshes the bar from
// its behaviour when it appears (refreshNavigationBar). Main thread only.

#include <memory>

#include "chat/ui/compose/ComposeLinks.h"
#include "conference/compose/ComposeAction.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/screens/OVBackButton.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

class ComposeViewController : public OVViewController {
public:
    static constexpr double kBarItemHeight = 30;

    ComposeViewController(plat::Rect frame, ComposeLinks links) : OVViewController(frame), links_(std::move(links)) {}

    void loadView() override;
    virtual void setAction(const std::shared_ptr<ComposeAction>& action) { action_ = action; }
    const std::shared_ptr<ComposeAction>& action() const { return action_; }

    // The Done button's tap: the behaviour finishes (nothing while the button is off).
    void done();

    const std::shared_ptr<OVBackButton>& backButton() const { return backButton_; }
    const std::shared_ptr<OVTextField>& centerTextField() const { return centerTextField_; }
    const std::shared_ptr<OVTextButton>& doneButton() const { return doneButton_; }
    const ComposeLinks& links() const { return links_; }

protected:
    // The action's current screen becomes this one; title and Done from the behaviour.
    void refreshNavigationBar();

    ComposeLinks links_;
    std::shared_ptr<ComposeAction> action_;

private:
    std::shared_ptr<OVBackButton> backButton_;
    std::shared_ptr<OVTextField> centerTextField_;
    std::shared_ptr<OVTextButton> doneButton_;
    std::shared_ptr<OVView> doneContainer_;
};

}  // namespace lumoro
