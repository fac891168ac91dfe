#pragma once
// One call queue of a project: its settings, its members with their
// presence, and the actions update, delete and manage members. The window
// holds the presence of the members it shows, once per account however often
// the table reloads, and gives up exactly those holds when it disappears.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "callcenter/CallCenterScreen.h"
#include "callcenter/MemberPresence.h"
#include "callcenter/QueueMemberModel.h"
#include "callcenter/callQueueDetailCell.h"
#include "platform/core/Value.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace lumoro {

class CallCenterActionMenu;

class callQueueDetail : public CallCenterScreen, public plat::TableDataSource {
public:
    static constexpr double kRowHeight = 44;
    explicit callQueueDetail(const CallCenterContext& context);
    ~callQueueDetail() override;

    void setProjectDict(plat::Value project) { project_ = std::move(project); }
    void setQueueDict(plat::Value queue) { queue_ = std::move(queue); }
    void setCallback(std::function<void(int)> callback) { callback_ = std::move(callback); }
    void loadView() override;
    void viewDidDisappear(bool animated) override;

    void getAllCallQueueMembers();
    void doback() { close(); }
    // The menu's three roads.
    void updateQueue();
    void deleteQueue();
    void manageMembers();
    // What the queue form hands back after an update.
    void showUpdatedQueue(const plat::Value& sent);

    size_t numberOfRows(plat::TableView&) override { return members_->size(); }
    double heightOfRow(plat::TableView&, size_t) override { return kRowHeight; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;

    const plat::Value& queueDict() const { return queue_; }
    const std::shared_ptr<QueueMemberList>& queueMemberArray() const { return members_; }
    plat::TableView& tableView() { return *table_; }
    CallCenterActionMenu& actionMenu() { return *menu_; }
    // The value field of a caption key ("Queue Name", "Record Audio", ...).
    std::string valueOf(const std::string& captionKey) const;
    size_t heldAccounts() const { return holds_.size(); }
    int memberReplies() const { return memberReplies_; }

private:
    void setTextValue();

    plat::Value project_ = plat::Value::object(), queue_ = plat::Value::object();
    std::function<void(int)> callback_;
    std::shared_ptr<QueueMemberList> members_ = std::make_shared<QueueMemberList>();
    // The company directory's users, taken at opening and at every member reply.
    std::vector<std::shared_ptr<lumDirectoryUser>> users_;
    MemberPresenceHolds holds_;
    std::map<std::string, std::shared_ptr<plat::TextField>> values_;
    std::shared_ptr<plat::TableView> table_;
    std::unique_ptr<CallCenterActionMenu> menu_;
    int memberReplies_ = 0;
};

}  // namespace lumoro
