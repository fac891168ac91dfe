#pragma once
// The compose flows' member picker: the directory's users in a
// `SelectUsersTableView` filling the screen. A new action leaves its filter
// out, sets its behaviour's limit (clearing the check marks of the flow
// before) and scrolls to the top; handing the picker the action it already
// holds changes nothing. Every check or uncheck replaces the action's
// result with the checked rows; Done is on only while someone is chosen
// and the behaviour names the button. While the behaviour works the
// progress view shows and back and Done are off. Main thread only.

#include <memory>

#include "chat/ui/compose/ComposeViewController.h"
#include "directory/picker/SelectTableDelegate.h"
#include "directory/picker/SelectUsersTableView.h"

namespace lumoro {

class ComposePickerViewController : public ComposeViewController,
                                    public SelectTableDelegate,
                                    public ComposeBehaviorDelegate {
public:
    using ComposeViewController::ComposeViewController;
    ~ComposePickerViewController() override;

    void loadView() override;
    void setAction(const std::shared_ptr<ComposeAction>& action) override;
    void viewWillAppear(bool animated) override;
    // Logged once the pane's push has ended, so rows are where they are drawn.
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void selectTableDidChangedItem(const std::shared_ptr<picker::SelectUserItem>& item) override;
    void behaviorDidStartRequest() override;
    void behaviorDidEndRequest() override;

    const std::shared_ptr<SelectUsersTableView>& tableView() const { return tableView_; }
    bool isWorking() const { return working_; }

private:
    void updateDone();
    std::shared_ptr<SelectUsersTableView> tableView_;
    bool working_ = false;
};

}  // namespace lumoro
