#pragma once
// The group-creation screen: the name header over the chosen people's
// read-only rows. Each showing starts with an empty name and Done off; a
// typed name turns Done on and becomes the result's `singleObject`; Done
// (or Return in the name) asks the behaviour to create the group while
// the progress view shows. Main thread only.

#include <memory>

#include "chat/ui/compose/ComposeViewController.h"
#include "chat/ui/compose/CreateChatHeaderView.h"
#include "uikit/lists/OVTableView.h"

namespace lumoro {

class ComposeChatCreateViewController : public ComposeViewController,
                                        public ComposeBehaviorDelegate,
                                        public OVTableViewDelegate {
public:
    using ComposeViewController::ComposeViewController;
    ~ComposeChatCreateViewController() override;

    void loadView() override;
    void setAction(const std::shared_ptr<ComposeAction>& action) override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void updateCompose();

    void behaviorDidStartRequest() override { showModalProgress(); }
    void behaviorDidEndRequest() override { hideModalProgress(); }

    double rowHeight(uint64_t row, const OVRowItemPtr& item) override;
    std::shared_ptr<OVRowView> viewForRow(uint64_t row, const OVRowItemPtr& item) override;
    bool isGroupRow(uint64_t, const OVRowItemPtr&) override { return false; }
    bool isSelectable(int64_t, const OVRowItemPtr&) override { return false; }
    bool selectionWillChange(int64_t, const OVRowItemPtr&) override { return false; }
    void selectionDidChange(int64_t, const OVRowItemPtr&) override {}

    const std::shared_ptr<OVTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<CreateChatHeaderView>& headerView() const { return headerView_; }

private:
    std::shared_ptr<OVTableView> tableView_;
    std::shared_ptr<CreateChatHeaderView> headerView_;
    std::shared_ptr<CreateChatHeaderItem> headerItem_;
};

}  // namespace lumoro
