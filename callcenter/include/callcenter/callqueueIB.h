#pragma once
// The call queues in which the signed-in user is an agent, each with the
// agent's status there, as a sheet. Picking a queue opens the status window
// for it; a status report from there fetches the list again and closes the
// sheet.

#include <memory>
#include <vector>

#include "callcenter/CallCenterScreen.h"
#include "callcenter/CallCenterViews.h"
#include "platform/core/Value.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TableView.h"

namespace lumoro {

class callqueueIB : public CallCenterScreen, public plat::TableDataSource {
public:
    static constexpr double kRowHeight = 44;
    explicit callqueueIB(const CallCenterContext& context);

    void loadView() override;
    void getCallQueue();
    void doOK() { close(); }
    // The status window's report (1 changed, 0 refused).
    void statusReported(int value);

    size_t numberOfRows(plat::TableView& table) override;
    double heightOfRow(plat::TableView&, size_t) override { return kRowHeight; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;
    void selectionDidChange(plat::TableView& table) override;

    const std::vector<plat::Value>& mProjectArray() const { return projects_; }
    const std::vector<plat::Value>& mcallqueueArray() const { return queues_; }
    plat::TableView& tableView() { return *table_; }
    const std::shared_ptr<plat::PushButton>& done() const { return done_; }
    int replies() const { return replies_; }

private:
    void takeProjects(const plat::Value& reply);
    std::vector<plat::Value> projects_, queues_;
    std::shared_ptr<plat::TableView> table_;
    callcenter::SelectionChange selection_;
    std::shared_ptr<plat::PushButton> done_;
    int replies_ = 0;
};

}  // namespace lumoro
