#pragma once
// The second step of creating a conference: the user names it, chooses
// video and sees the picked members in a read-only list. The navigation
// bar's done button ("Compose.Create") hands name, video choice and members
// to the compose behaviour, which creates the conference while this screen
// shows its modal progress view. The right pane makes the screen once and
// reuses it; each use starts with setAction and a push. Main thread only.

#include <memory>

#include "conference/compose/ComposeAction.h"
#include "conference/compose/CreateConferenceHeaderView.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/lists/OVTableView.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

class ComposeConferenceCreateViewController : public OVViewController,
                                              public ComposeBehaviorDelegate,
                                              public OVTableViewDelegate {
public:
    using OVViewController::OVViewController;
    ~ComposeConferenceCreateViewController() override;

    void loadView() override;
    void setAction(const std::shared_ptr<ComposeAction>& action);
    const std::shared_ptr<ComposeAction>& action() const { return action_; }

    void behaviorDidStartRequest() override { showModalProgress(); }
    void behaviorDidEndRequest() override { hideModalProgress(); }

    void viewWillAppear(bool animated) override;
    // The name input takes the keyboard: the name is what the user types next.
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // Done button and compose result from the header.
    void updateCompose();
    // The done button's tap: the behaviour finishes (nothing while it is disabled).
    void done();

    double rowHeight(uint64_t row, const OVRowItemPtr& item) override;
    std::shared_ptr<OVRowView> viewForRow(uint64_t row, const OVRowItemPtr& item) override;
    bool isGroupRow(uint64_t, const OVRowItemPtr&) override { return false; }
    bool isSelectable(int64_t, const OVRowItemPtr&) override { return false; }
    bool selectionWillChange(int64_t, const OVRowItemPtr&) override { return false; }
    void selectionDidChange(int64_t, const OVRowItemPtr&) override {}

    const std::shared_ptr<OVTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<CreateConferenceHeaderView>& headerView() const { return headerView_; }
    const std::shared_ptr<CreateConferenceHeaderItem>& headerItem() const { return headerItem_; }
    const std::shared_ptr<OVTextField>& centerTextField() const { return centerTextField_; }
    const std::shared_ptr<OVTextButton>& doneButton() const { return doneButton_; }

private:
    std::shared_ptr<ComposeAction> action_;
    std::shared_ptr<OVTableView> tableView_;
    std::shared_ptr<CreateConferenceHeaderView> headerView_;
    std::shared_ptr<CreateConferenceHeaderItem> headerItem_;
    std::shared_ptr<OVTextField> centerTextField_;
    std::shared_ptr<OVTextButton> doneButton_;
    std::shared_ptr<OVView> doneContainer_;
};

}  // namespace lumoro
