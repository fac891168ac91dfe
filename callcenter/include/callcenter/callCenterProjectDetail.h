/*
 * The window is also its table's data source, so the table's row count is the current size of the
 * queue list and the table has to reload after that list changes. The project and the callback
 * come in through setters, and until one is set the project is an empty object. The read accessors
 * hand out references to the window's own state, valid only while the window lives.
 */
#pragma once
// One call-center project: its name and description, its queues, and the
// actions update project, delete project and create a queue. A removal the
// service agrees to reports 1 to the project list; every answered removal
// closes the page.

#include <functional>
#include <memory>
#include <vector>

#include "callcenter/CallCenterScreen.h"
#include "callcenter/CallCenterViews.h"
#include "platform/core/Value.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace lumoro {

class CallCenterActionMenu;

class callCenterProjectDetail : public CallCenterScreen, public plat::TableDataSource {
public:
    static constexpr double kRowHeight = 44;
    explicit callCenterProjectDetail(const CallCenterContext& context);
    // Defined out of line because CallCenterActionMenu is only declared here, and destroying the
    // unique_ptr that owns it needs the complete type.
    ~callCenterProjectDetail() override;

    void setProjectDetaildict(plat::Value project) { project_ = std::move(project); }
    void setCallback(std::function<void(int)> callback) { callback_ = std::move(callback); }
    void loadView() override;

    void getProjectAllQueue();
    void updateProject();
    void deleteProject();
    void createQueue();
    void doOk() { close(); }

    // With three queues the rows run from 0 to 2; an empty list gives 0 rows.
    size_t numberOfRows(plat::TableView&) override { return queues_.size(); }
    double heightOfRow(plat::TableView&, size_t) override { return kRowHeight; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;
    void selectionDidChange(plat::TableView& table) override;

    const plat::Value& projectDetaildict() const { return project_; }
    const std::vector<plat::Value>& mProjectQueueArray() const { return queues_; }
    const std::shared_ptr<plat::TextField>& nameText() const { return name_; }
    const std::shared_ptr<plat::TextField>& descText() const { return desc_; }
    // Precondition: table_ is already set, since the pointer is dereferenced as it stands;
    // actionMenu() needs menu_ likewise.
    plat::TableView& tableView() { return *table_; }
    CallCenterActionMenu& actionMenu() { return *menu_; }
    int queueFetches() const { return queueFetches_; }

private:
    plat::Value project_ = plat::Value::object();
    std::function<void(int)> callback_;
    std::vector<plat::Value> queues_;
    std::shared_ptr<plat::TextField> name_, desc_;
    std::shared_ptr<plat::TableView> table_;
    callcenter::SelectionChange selection_;
    std::unique_ptr<CallCenterActionMenu> menu_;
    int queueFetches_ = 0;
};

}  // namespace lumoro
