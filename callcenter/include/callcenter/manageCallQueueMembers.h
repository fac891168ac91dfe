#pragma once
// The members of one queue, each with a "-" button that removes the member
// at the service at once. The member list is the queue detail's own list
// object; a removal changes it when the service agrees. OK reports 1 (the
// detail reloads); Add opens the member picker, whose success closes the page.

#include <functional>
#include <memory>
#include <string>

#include "callcenter/CallCenterScreen.h"
#include "callcenter/QueueMemberModel.h"
#include "platform/ui/TableView.h"

namespace lumoro {

class manageCallQueueMembers : public CallCenterScreen, public plat::TableDataSource {
public:
    static constexpr double kRowHeight = 44;
    explicit manageCallQueueMembers(const CallCenterContext& context);

    void setMembersArray(std::shared_ptr<QueueMemberList> members) { members_ = std::move(members); }
    void setCallQueueName(std::string name) { name_ = std::move(name); }
    void setCallQueueId(std::string id) { id_ = std::move(id); }
    void setCallback(std::function<void(int)> callback) { callback_ = std::move(callback); }
    void loadView() override;

    void doOk();
    void doAdd();
    // A row's "-" button.
    void clickButton(size_t tag);

    size_t numberOfRows(plat::TableView&) override { return members_ ? members_->size() : 0; }
    double heightOfRow(plat::TableView&, size_t) override { return kRowHeight; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;

    const std::shared_ptr<QueueMemberList>& membersArray() const { return members_; }
    plat::TableView& tableView() { return *table_; }

private:
    std::shared_ptr<QueueMemberList> members_ = std::make_shared<QueueMemberList>();
    std::string name_, id_;
    std::function<void(int)> callback_;
    std::shared_ptr<plat::TableView> table_;
};

}  // namespace lumoro
