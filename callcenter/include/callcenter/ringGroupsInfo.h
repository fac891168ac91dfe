#pragma once
// One ring group: name, number, ring time-out and strategy, its members with
// their presence, and the buttons update, delete and done. An update the
// form confirms is written into the shared record, shown, announced with
// "Update successfully" and reported to the list; a delete the service
// confirms ("ok", "1") reports 1 and closes; any other delete outcome keeps
// the window as it is. A member is looked up in the directory when its row
// first shows (or the whole list is needed). The window holds its members'
// presence once per account and gives up exactly those holds when it
// disappears.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "callcenter/CallCenterScreen.h"
#include "callcenter/MemberPresence.h"
#include "callcenter/RingGroupMemberList.h"
#include "callcenter/ringGroupModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace lumoro {

class ringGroupsInfo : public CallCenterScreen, public plat::TableDataSource {
public:
    static constexpr double kRowHeight = 44;
    using Updated = std::function<void(const std::string& name, const std::string& number,
                                       const std::vector<std::string>& members)>;
    explicit ringGroupsInfo(const CallCenterContext& context);

    void setMRingGroupModel(ringGroupModelPtr record) { record_ = std::move(record); }
    void setMringGroupsCallBack(Updated callback) { updated_ = std::move(callback); }
    void setMDeleteRingGroupsCallBack(std::function<void(int)> callback) { deleted_ = std::move(callback); }
    void loadView() override;
    void viewDidDisappear(bool animated) override;

    void updata();
    void deleteGroup();
    void doOK() { close(); }
    // What the form hands back after a successful update.
    void showUpdated(const std::string& name, const std::string& strategy, const std::vector<RingGroupMember>& members);

    size_t numberOfRows(plat::TableView&) override { return members_.size(); }
    double heightOfRow(plat::TableView&, size_t) override { return kRowHeight; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;

    const ringGroupModelPtr& mRingGroupModel() const { return record_; }
    const std::vector<RingGroupMember>& mMemberArr() const { return members_.all(); }
    plat::TableView& tableView() { return *table_; }
    // The value field of a caption key ("Ring Group Name", "Ring Strategy", ...).
    std::string valueOf(const std::string& captionKey) const;
    size_t heldAccounts() const { return holds_.size(); }
    int deleteReplies() const { return deleteReplies_; }

private:
    void show();
    void getMemberData();

    ringGroupModelPtr record_ = std::make_shared<ringGroupModel>();
    Updated updated_;
    std::function<void(int)> deleted_;
    RingGroupMemberList members_{context_};
    MemberPresenceHolds holds_;
    std::map<std::string, std::shared_ptr<plat::TextField>> values_;
    std::shared_ptr<plat::TableView> table_;
    int deleteReplies_ = 0;
};

}  // namespace lumoro
