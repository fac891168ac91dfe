#pragma once
// The organisation's ring groups as a modal window: a row opens the group's
// detail, the add button the form in create mode. A change reported by
// either fetches the list again; a created group also shows "Create
// successfully".

#include <memory>
#include <vector>

#include "callcenter/CallCenterScreen.h"
#include "callcenter/CallCenterViews.h"
#include "callcenter/ringGroupModel.h"
#include "platform/ui/TableView.h"

namespace lumoro {

class ringGroups : public CallCenterScreen, public plat::TableDataSource {
public:
    static constexpr double kRowHeight = 22;
    explicit ringGroups(const CallCenterContext& context);

    void loadView() override;
    void getRingGroupAllInfo();
    void add();
    void done() { close(); }

    size_t numberOfRows(plat::TableView&) override { return groups_.size(); }
    double heightOfRow(plat::TableView&, size_t) override { return kRowHeight; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;
    void selectionDidChange(plat::TableView& table) override;

    const std::vector<ringGroupModelPtr>& mRingGroupArray() const { return groups_; }
    plat::TableView& tableView() { return *table_; }
    int replies() const { return replies_; }

private:
    std::vector<ringGroupModelPtr> groups_;
    std::shared_ptr<plat::TableView> table_;
    callcenter::SelectionChange selection_;
    int replies_ = 0;
};

}  // namespace lumoro
