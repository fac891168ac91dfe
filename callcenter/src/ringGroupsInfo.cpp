#include "callcenter/ringGroupsInfo.h"

#include "callcenter/CallCenterAlerts.h"
#include "callcenter/CallCenterPresenter.h"
#include "callcenter/CallCenterRecords.h"
#include "callcenter/CallCenterViews.h"
#include "callcenter/addRingGroups.h"
#include "callcenter/ringGroupsInfoCell.h"
#include "service/lumRestfulAPI.h"
#include "uikit/views/PlainViews.h"

namespace lumoro {

using callcenter::localized;

namespace {

constexpr double kInfoWidth = 560, kInfoHeight = 420;
constexpr const char* kInfoCaptions[] = {"Ring Group Name", "Ring Group Number", "Ring TimeOut", "Ring Strategy"};

}  // namespace

ringGroupsInfo::ringGroupsInfo(const CallCenterContext& context)
    : CallCenterScreen(plat::Rect{0, 0, kInfoWidth, kInfoHeight}, context), holds_(context.holdPresence) {}

void ringGroupsInfo::loadView() {
    setTitle(localized("Ring Groups Detail"));
    auto root = std::make_shared<FlippedView>(frameInit());
    setView(root);
    double y = 12;
    for (const char* caption : kInfoCaptions) {
        root->addSubview(callcenter::makeLabel({10, y, 140, 20}, localized(caption)));
        auto value = callcenter::makeLabel({155, y, 180, 20});
        values_[caption] = value;
        root->addSubview(value);
        y += 28;
    }
    auto made = callcenter::makeTable({10, y + 6, kInfoWidth - 20, kInfoHeight - y - 60}, *this);
    table_ = made.table;
    root->addSubview(made.scroll);
    const double buttons = kInfoHeight - 40;
    root->addSubview(callcenter::makeButton({10, buttons, 160, 28}, localized("Update Ring Group"), [this] { updata(); }));
    root->addSubview(callcenter::makeButton({180, buttons, 160, 28}, localized("Delete Ring Group"),
                                            [this] { deleteGroup(); }));
    root->addSubview(callcenter::makeButton({kInfoWidth - 110, buttons, 100, 28}, localized("Profile.Done"),
                                            [this] { doOK(); }));
    show();
    getMemberData();
}

void ringGroupsInfo::show() {
    values_["Ring Group Name"]->setStringValue(record_->call_ring_name);
    values_["Ring Group Number"]->setStringValue(record_->call_ring_number);
    values_["Ring TimeOut"]->setStringValue(record_->call_ring_timeout);
    values_["Ring Strategy"]->setStringValue(localized(callcenter::ringStrategyLabelKey(record_->call_ring_strategy)));
}

void ringGroupsInfo::getMemberData() {
    members_.setValues(record_->members);
    if (table_) table_->reloadData();
}

std::string ringGroupsInfo::valueOf(const std::string& captionKey) const {
    auto found = values_.find(captionKey);
    return found == values_.end() ? "" : found->second->stringValue();
}

plat::ViewPtr ringGroupsInfo::viewForRow(plat::TableView&, size_t row) {
    auto cell = std::make_shared<ringGroupsInfoCell>();
    cell->setIdentifier("GroupsLIst");
    if (row < members_.size()) cell->setContent(members_.at(row), &holds_);
    return cell;
}

void ringGroupsInfo::viewDidDisappear(bool animated) {
    CallCenterScreen::viewDidDisappear(animated);
    holds_.releaseAll();
}

void ringGroupsInfo::updata() {
    auto form = OVViewController::make<addRingGroups>(context_);
    form->setIsUpdate(true);
    form->setMRingGroupModel(record_);
    form->setMembersArray(members_.all());
    auto weak = weakSelf<ringGroupsInfo>();
    form->setMUpdateInfoCallBack(
        [weak](const std::string& name, const std::string& strategy, const std::vector<RingGroupMember>& members) {
            if (auto self = weak.lock()) self->showUpdated(name, strategy, members);
        });
    context_.windows().presentModal(form);
}

void ringGroupsInfo::showUpdated(const std::string& name, const std::string& strategy,
                                 const std::vector<RingGroupMember>& members) {
    members_.setEntries(members);
    record_->members.clear();
    for (const auto& member : members) record_->members.push_back(member.detail);
    record_->call_ring_name = name;
    record_->call_ring_strategy = strategy;
    show();
    if (table_) table_->reloadData();
    callcenter::showMessage("Update successfully", "");
    if (updated_) updated_(record_->call_ring_name, record_->call_ring_number, record_->members);
}

void ringGroupsInfo::deleteGroup() {
    if (!context_.api) return;
    auto weak = weakSelf<ringGroupsInfo>();
    context_.api->deleteRingGroup(context_.accountId(), record_->ring_group_id,
                                  [weak](const plat::Value& reply, const std::optional<RestError>&) {
                                      auto self = weak.lock();
                                      if (!self) return;
                                      ++self->deleteReplies_;
                                      if (!callcenter::isOk(reply, true)) return;
                                      if (self->deleted_) self->deleted_(1);
                                      self->close();
                                  });
}

}  // namespace lumoro
