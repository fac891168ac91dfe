#pragma once
// The organisation's auto-call phone books by name, as a sheet, refreshed
// from the service every 5 seconds while shown (each tick sends a request
// of its own, answered or not) and no more once the sheet goes. A refused
// refresh shows its alert, every time. A row opens the phone book's project
// page, whose switch refreshes the list.

#include <memory>
#include <vector>

#include "callcenter/CallCenterScreen.h"
#include "callcenter/CallCenterViews.h"
#include "callcenter/RepeatingTimer.h"
#include "platform/core/Value.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TableView.h"

namespace lumoro {

class autoCallPhone : public CallCenterScreen, public plat::TableDataSource {
public:
    static constexpr double kRowHeight = 45;
    static constexpr double kRefreshSeconds = 5.0;
    explicit autoCallPhone(const CallCenterContext& context);
    ~autoCallPhone() override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void getAllAutoCallPhoneInfo();
    void doDone() { close(); }

    size_t numberOfRows(plat::TableView&) override { return books_.size(); }
    double heightOfRow(plat::TableView&, size_t) override { return kRowHeight; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;
    void selectionDidChange(plat::TableView& table) override;

    const std::vector<plat::Value>& autoCallPhoneArray() const { return books_; }
    plat::TableView& tableView() { return *table_; }
    const std::shared_ptr<plat::PushButton>& done() const { return done_; }
    bool isRefreshing() const { return timer_ != nullptr; }
    int replies() const { return replies_; }

private:
    std::vector<plat::Value> books_;
    std::unique_ptr<RepeatingTimer> timer_;
    std::shared_ptr<plat::TableView> table_;
    std::shared_ptr<plat::PushButton> done_;
    callcenter::SelectionChange selection_;
    int replies_ = 0;
};

}  // namespace lumoro
