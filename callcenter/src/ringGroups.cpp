#include "callcenter/ringGroups.h"

#include "callcenter/CallCenterAlerts.h"
#include "callcenter/CallCenterPresenter.h"
#include "callcenter/CallCenterRecords.h"
#include "callcenter/addRingGroups.h"
#include "callcenter/ringGroupsInfo.h"
#include "platform/core/Log.h"
#include "service/lumRestfulAPI.h"
#include "uikit/views/PlainViews.h"

namespace lumoro {

using callcenter::localized;

namespace {

constexpr double kRingGroupsWidth = 460, kRingGroupsHeight = 380;

class RingGroupRowView : public plat::View {
public:
    RingGroupRowView() : plat::View(plat::Rect{0, 0, 300, 30}) {
        name = callcenter::makeLabel({5, 0, 150, 20});
        caption = callcenter::makeLabel({150, 0, 100, 20}, localized("ringGroupsNumber"), callcenter::grey());
        number = callcenter::makeLabel({250, 0, 150, 20}, "", callcenter::grey());
        for (const auto& field : {name, caption, number}) addSubview(field);
    }
    std::shared_ptr<plat::TextField> name, caption, number;
};

}  // namespace

ringGroups::ringGroups(const CallCenterContext& context)
    : CallCenterScreen(plat::Rect{0, 0, kRingGroupsWidth, kRingGroupsHeight}, context) {}

void ringGroups::loadView() {
    setTitle(localized("ringGroups"));
    auto root = std::make_shared<FlippedView>(frameInit());
    setView(root);
    auto made = callcenter::makeTable({10, 10, kRingGroupsWidth - 20, kRingGroupsHeight - 60}, *this);
    table_ = made.table;
    takeKeysWith(*table_);
    root->addSubview(made.scroll);
    root->addSubview(callcenter::makeButton({10, kRingGroupsHeight - 40, 40, 28}, "+", [this] { add(); }));
    root->addSubview(callcenter::makeButton({kRingGroupsWidth - 120, kRingGroupsHeight - 40, 100, 28},
                                            localized("Profile.Done"), [this] { done(); }));
    getRingGroupAllInfo();
}

void ringGroups::getRingGroupAllInfo() {
    if (!context_.api) return;
    auto weak = weakSelf<ringGroups>();
    context_.api->ringGroupList(context_.accountId(), [weak](const plat::Value& reply, const std::optional<RestError>&) {
        auto self = weak.lock();
        if (!self) return;
        ++self->replies_;
        if (!callcenter::isOk(reply)) return;
        self->groups_ = ringGroupModel::listOf(reply);
        LUM_LOG_INFO("ring groups: %zu rows", self->groups_.size());
        if (self->table_) self->table_->reloadData();
    });
}

plat::ViewPtr ringGroups::viewForRow(plat::TableView&, size_t row) {
    auto view = std::make_shared<RingGroupRowView>();
    view->setIdentifier("FirstColumn");
    if (row >= groups_.size()) return view;
    view->name->setStringValue(groups_[row]->call_ring_name);
    view->number->setStringValue(groups_[row]->call_ring_number);
    return view;
}

void ringGroups::selectionDidChange(plat::TableView& table) {
    const long row = table.selectedRow();
    if (!selection_.to(row) || size_t(row) >= groups_.size()) return;
    auto detail = OVViewController::make<ringGroupsInfo>(context_);
    detail->setMRingGroupModel(groups_[size_t(row)]);
    auto weak = weakSelf<ringGroups>();
    detail->setMringGroupsCallBack([weak](const std::string&, const std::string&, const std::vector<std::string>&) {
        if (auto self = weak.lock()) self->getRingGroupAllInfo();
    });
    detail->setMDeleteRingGroupsCallBack([weak](int) {
        if (auto self = weak.lock()) self->getRingGroupAllInfo();
    });
    context_.windows().presentModal(detail);
}

void ringGroups::add() {
    auto form = OVViewController::make<addRingGroups>(context_);
    auto weak = weakSelf<ringGroups>();
    form->setMCreatRingGroupsCallBack([weak](int value) {
        auto self = weak.lock();
        if (!self || value != 1) return;
        self->getRingGroupAllInfo();
        callcenter::showMessage("Create successfully", "");
    });
    context_.windows().presentModal(form);
}

}  // namespace lumoro
