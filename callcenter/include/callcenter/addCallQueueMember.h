#pragma once
// Every user of the company directory with a check mark; Done adds the
// marked users to the queue, in directory order, in one request. The marks
// are the directory users' own and outlive the picker.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "callcenter/CallCenterScreen.h"
#include "callcenter/CallCenterViews.h"
#include "platform/ui/TableView.h"

namespace lumoro {

class lumDirectoryUser;

class addCallQueueMember : public CallCenterScreen, public plat::TableDataSource {
public:
    static constexpr double kRowHeight = 44;
    explicit addCallQueueMember(const CallCenterContext& context);

    void setQueueId(std::string id) { queueId_ = std::move(id); }
    void setCallback(std::function<void(int)> callback) { callback_ = std::move(callback); }
    void loadView() override;

    void doOk();
    void doBack() { close(); }

    size_t numberOfRows(plat::TableView&) override { return users_.size(); }
    double heightOfRow(plat::TableView&, size_t) override { return kRowHeight; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;
    void selectionDidChange(plat::TableView& table) override;

    const std::vector<std::shared_ptr<lumDirectoryUser>>& userArray() const { return users_; }
    plat::TableView& tableView() { return *table_; }

private:
    std::string queueId_;
    std::function<void(int)> callback_;
    std::vector<std::shared_ptr<lumDirectoryUser>> users_;
    std::shared_ptr<plat::TableView> table_;
    callcenter::SelectionChange selection_;
};

}  // namespace lumoro
