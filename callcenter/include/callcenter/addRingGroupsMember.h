#pragma once
// Every user of the company directory with a check mark, for the ring-group
// form. Opening clears every mark; Done hands the marked users over as
// member entries, in directory order, and reports 1 when there is at least
// one. The picker talks to no service.

#include <functional>
#include <memory>
#include <vector>

#include "callcenter/CallCenterScreen.h"
#include "callcenter/CallCenterViews.h"
#include "callcenter/ringGroupModel.h"
#include "platform/ui/TableView.h"

namespace lumoro {

class lumDirectoryUser;

class addRingGroupsMember : public CallCenterScreen, public plat::TableDataSource {
public:
    static constexpr double kRowHeight = 44;
    explicit addRingGroupsMember(const CallCenterContext& context);

    void setCallback(std::function<void(int)> callback) { callback_ = std::move(callback); }
    void loadView() override;

    void doOk();
    void doCancel() { close(); }

    size_t numberOfRows(plat::TableView&) override { return users_.size(); }
    double heightOfRow(plat::TableView&, size_t) override { return kRowHeight; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;
    void selectionDidChange(plat::TableView& table) override;

    const std::vector<std::shared_ptr<lumDirectoryUser>>& userArray() const { return users_; }
    const std::vector<RingGroupMember>& mMemberArr() const { return picked_; }
    plat::TableView& tableView() { return *table_; }

private:
    std::function<void(int)> callback_;
    std::vector<std::shared_ptr<lumDirectoryUser>> users_;
    std::vector<RingGroupMember> picked_;
    std::shared_ptr<plat::TableView> table_;
    callcenter::SelectionChange selection_;
};

}  // namespace lumoro
