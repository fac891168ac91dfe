#pragma once
// The broadcast lists' screen of the right pane: every list the broadcast
// cache holds, in its order, one 66-point row each. Choosing a row opens the
// list's conversation; Done ("Compose.NewBroadcastList", never off) asks the
// behaviour to go on, which for a new list shows the member picker with the
// same action. The rows are made when the screen receives an action, not
// when it is shown again. It is not the behaviour's delegate. Main thread only.
//
//   auto screen = OVViewController::make<ComposeBroadcastListViewController>(frame, links);
//   screen->setAction(ComposeAction::make<ComposeActionBroadcastBehavior>(links));

#include <memory>

#include "chat/ui/compose/ComposeViewController.h"
#include "uikit/lists/OVTableView.h"

namespace lumoro {

class ComposeBroadcastListViewController : public ComposeViewController, public OVTableViewDelegate {
public:
    using ComposeViewController::ComposeViewController;
    ~ComposeBroadcastListViewController() override;

    void loadView() override;
    void setAction(const std::shared_ptr<ComposeAction>& action) override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // OVTableViewDelegate
    double rowHeight(uint64_t row, const OVRowItemPtr& item) override;
    bool isGroupRow(uint64_t, const OVRowItemPtr&) override { return false; }
    std::shared_ptr<OVRowView> viewForRow(uint64_t row, const OVRowItemPtr& item) override;
    bool isSelectable(int64_t, const OVRowItemPtr&) override { return true; }
    bool selectionWillChange(int64_t, const OVRowItemPtr&) override { return true; }
    void selectionDidChange(int64_t row, const OVRowItemPtr& item) override;

    const std::shared_ptr<OVTableView>& tableView() const { return tableView_; }

private:
    std::shared_ptr<OVTableView> tableView_;
};

}  // namespace lumoro
