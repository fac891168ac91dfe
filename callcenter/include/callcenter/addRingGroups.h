#pragma once
// The ring-group form, in create or update mode: the name, the strategy
// (a button that toggles "All Ring" and "Order Ring"), and the member list,
// added to through the member picker and removed from by each row's "-".
// Save sends the whole group in one request; the form closes on success and
// reports through its mode's handler, and a refusal shows its alert and
// keeps everything entered.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "callcenter/CallCenterScreen.h"
#include "callcenter/ringGroupModel.h"
#include "platform/core/Value.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace lumoro {

class lumDirectoryUser;

class addRingGroups : public CallCenterScreen, public plat::TableDataSource {
public:
    static constexpr double kRowHeight = 44;
    using UpdateInfo =
        std::function<void(const std::string& name, const std::string& strategy, const std::vector<RingGroupMember>&)>;
    explicit addRingGroups(const CallCenterContext& context);

    void setIsUpdate(bool update) { isUpdate_ = update; }
    void setMRingGroupModel(ringGroupModelPtr record) { record_ = std::move(record); }
    void setMembersArray(std::vector<RingGroupMember> members) { members_ = std::move(members); }
    void setMCreatRingGroupsCallBack(std::function<void(int)> callback) { created_ = std::move(callback); }
    void setMUpdateInfoCallBack(UpdateInfo callback) { updated_ = std::move(callback); }
    void loadView() override;

    void strategyBtnClick();
    void addMember();
    // A row's "-" button.
    void clickButton(size_t tag);
    void doSave();
    void docancel() { close(); }
    // What the picker hands over when it reports a non-zero value.
    void updateMember(const std::vector<RingGroupMember>& picked);

    size_t numberOfRows(plat::TableView&) override { return members_.size(); }
    double heightOfRow(plat::TableView&, size_t) override { return kRowHeight; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;

    const std::vector<RingGroupMember>& membersArray() const { return members_; }
    const std::optional<std::string>& strategyStr() const { return strategy_; }
    const std::shared_ptr<plat::TextField>& groupNameText() const { return name_; }
    const std::shared_ptr<plat::PushButton>& strategyBtn() const { return strategyBtn_; }
    plat::TableView& tableView() { return *table_; }
    int replies() const { return replies_; }

private:
    void createView();
    void showStrategy();
    void saved(const plat::Value& reply, bool answered, const std::string& name, const std::string& strategy);

    bool isUpdate_ = false;
    ringGroupModelPtr record_;
    std::vector<RingGroupMember> members_;
    std::optional<std::string> strategy_;
    std::vector<std::shared_ptr<lumDirectoryUser>> users_;
    std::function<void(int)> created_;
    UpdateInfo updated_;
    std::shared_ptr<plat::TextField> name_;
    std::shared_ptr<plat::PushButton> strategyBtn_;
    std::shared_ptr<plat::TableView> table_;
    int replies_ = 0;
};

}  // namespace lumoro
