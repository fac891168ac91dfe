#pragma once
// The organisation's call-center projects as a modal window: a row opens
// the project's detail, the add button the project form; a removal or an
// addition fetches the list again.

#include <memory>
#include <vector>

#include "callcenter/CallCenterScreen.h"
#include "callcenter/CallCenterViews.h"
#include "platform/core/Value.h"
#include "platform/ui/TableView.h"

namespace lumoro {

class callCenterProject : public CallCenterScreen, public plat::TableDataSource {
public:
    static constexpr double kRowHeight = 44;
    explicit callCenterProject(const CallCenterContext& context);

    void loadView() override;
    void getAllCallQueueProject();
    void doAdd();
    void doOK() { close(); }

    size_t numberOfRows(plat::TableView&) override { return projects_.size(); }
    double heightOfRow(plat::TableView&, size_t) override { return kRowHeight; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;
    void selectionDidChange(plat::TableView& table) override;

    const std::vector<plat::Value>& mCallCenterProjectArray() const { return projects_; }
    plat::TableView& tableView() { return *table_; }
    int fetches() const { return fetches_; }

private:
    std::vector<plat::Value> projects_;
    std::shared_ptr<plat::TableView> table_;
    callcenter::SelectionChange selection_;
    int fetches_ = 0;
};

}  // namespace lumoro
