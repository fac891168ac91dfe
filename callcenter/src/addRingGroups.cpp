/*
 * A form that creates a ring group or updates the one in record_. Members come in through
 * addMember, which opens a picker and merges its choice into members_, and leave through the
 * button in their row; table_ is reloaded after both. doSave sends the name, strategy and member
 * list, and saved() either shows a refusal and keeps the form open or closes it and tells updated_
 * or created_. strategy_ holds the translated title and is turned into the stored code only when
 * saving.
 */
#include "callcenter/addRingGroups.h"

#include "callcenter/CallCenterAlerts.h"
#include "callcenter/CallCenterPresenter.h"
#include "callcenter/CallCenterRecords.h"
#include "callcenter/CallCenterViews.h"
#include "callcenter/DirectoryUserViews.h"
#include "callcenter/QueueMemberModel.h"
#include "callcenter/RingGroupMembers.h"
#include "callcenter/addRingGroupsMember.h"
#include "directory/model/lumDirectoryUser.h"
#include "service/lumRestfulAPI.h"
#include "uikit/views/PlainViews.h"

namespace lumoro {

using callcenter::localized;

namespace {

constexpr double kRingGroupFormWidth = 460, kRingGroupFormHeight = 440;

// The alert of a refused save's code; none: the reply counts as success.
std::optional<std::string> refusalMessage(const plat::Value& reply, bool update) {
    // The status is tested first, so an ok reply counts as success whatever its code.
    if (callcenter::text(reply, "status") == "ok") return std::nullopt;
    const std::string code = callcenter::text(reply, "code");
    if (code == "2") return update ? "update ring group failure" : "Add this number failure";
    if (code == "3") return "ring members or ring name not null.";
    if (code == "4") return "ring name repeate";
    if (code == "5" && update) return "ring group name has not exist.";
    return std::nullopt;
}

}  // namespace

addRingGroups::addRingGroups(const CallCenterContext& context)
    : CallCenterScreen(plat::Rect{0, 0, kRingGroupFormWidth, kRingGroupFormHeight}, context) {}

void addRingGroups::loadView() {
    setTitle(localized(isUpdate_ ? "updateRingGroups" : "addRingGroups"));
    auto root = std::make_shared<FlippedView>(frameInit());
    setView(root);
    root->addSubview(callcenter::makeLabel({10, 14, 140, 20}, localized("Ring Group Name:")));
    name_ = callcenter::makeInput({155, 12, 200, 24});
    root->addSubview(name_);
    root->addSubview(callcenter::makeLabel({10, 48, 140, 20}, localized("Ring Strategy:")));
    strategyBtn_ = callcenter::makeButton({155, 44, 140, 28}, localized("Ring Strategy"), [this] { strategyBtnClick(); });
    root->addSubview(strategyBtn_);
    root->addSubview(callcenter::makeButton({kRingGroupFormWidth - 130, 44, 120, 28}, localized("AddMembers"),
                                            [this] { addMember(); }));
    auto made = callcenter::makeTable({10, 82, kRingGroupFormWidth - 20, kRingGroupFormHeight - 132}, *this);
    table_ = made.table;
    root->addSubview(made.scroll);
    root->addSubview(callcenter::makeButton({kRingGroupFormWidth - 230, kRingGroupFormHeight - 40, 100, 28}, localized("Profile.Cancel"),
                                            [this] { docancel(); }));
    root->addSubview(callcenter::makeButton({kRingGroupFormWidth - 120, kRingGroupFormHeight - 40, 100, 28}, localized("Profile.Save"),
                                            [this] { doSave(); }));
    // Has to come after the controls are made, since it writes to name_ and strategyBtn_.
    createView();
    users_ = context_.users();
}

// A record whose strategy is neither of the two known codes leaves strategy_ as it was. When
// creating, the form starts with All Ring.
void addRingGroups::createView() {
    if (isUpdate_ && record_) {
        name_->setStringValue(record_->call_ring_name);
        if (record_->call_ring_strategy == callcenter::kAllRing) strategy_ = localized("All Ring");
        else if (record_->call_ring_strategy == callcenter::kOrderRing) strategy_ = localized("Order Ring");
    } else if (!isUpdate_) {
        strategy_ = localized("All Ring");
    }
    showStrategy();
}

void addRingGroups::showStrategy() {
    // Until a strategy is set, the button keeps the general title it was made with.
    if (strategy_) strategyBtn_->setTitle(*strategy_);
}

// Switches between the two strategies: Order Ring goes to All Ring, and anything else, an unset
// strategy included, goes to Order Ring.
void addRingGroups::strategyBtnClick() {
    strategy_ = localized(strategy_ == localized("Order Ring") ? "All Ring" : "Order Ring");
    showStrategy();
}

plat::ViewPtr addRingGroups::viewForRow(plat::TableView&, size_t row) {
    auto view = std::make_shared<plat::View>(plat::Rect{0, 0, 300, 60});
    view->setIdentifier("ringGroupsMember");
    if (row >= members_.size()) return view;
    // A member without a matching directory user gets no picture or name, but its row still has
    // the button to remove it.
    if (auto user = directoryUserOf(users_, members_[row].userid)) {
        view->addSubview(callcenter::makeUserPicture({20, 0, 40, 40}, *user));
        view->addSubview(callcenter::makeLabel({100, 10, 150, 20}, user->getName()));
    }
    // The button remembers its row number, which stops matching once the list changes. The reload
    // after each removal or merge asks for the rows again with new numbers.
    auto remove = callcenter::makeButton({300, 10, 20, 20}, "-", [this, row] { clickButton(row); });
    view->addSubview(remove);
    return view;
}

void addRingGroups::clickButton(size_t tag) {
    // Guards against a click from a row that is no longer in the list.
    if (tag >= members_.size()) return;
    const std::string detail = members_[tag].detail;
    // Removal goes by detail, not by row: the first entry with that detail is erased, which is the
    // clicked one as long as details are unique in the list.
    callcenter::removeFirstMember(members_, detail);
    table_->reloadData();
}

void addRingGroups::addMember() {
    auto picker = OVViewController::make<addRingGroupsMember>(context_);
    auto weak = weakSelf<addRingGroups>();
    // The picker stores this callback, so a strong pointer to the picker in it would form a cycle
    // and keep the picker alive.
    std::weak_ptr<addRingGroupsMember> weakPicker = picker;
    picker->setCallback([weak, weakPicker](int value) {
        auto self = weak.lock();
        auto picked = weakPicker.lock();
        // The picker calls back before it closes, so its chosen members can still be read from it
        // here. A value of 0 adds nothing.
        if (self && picked && value != 0) self->updateMember(picked->mMemberArr());
    });
    context_.windows().presentModal(picker);
}

void addRingGroups::updateMember(const std::vector<RingGroupMember>& picked) {
    callcenter::mergeMembers(members_, picked);
    // There is no table until the view has loaded; members merged before that are kept and shown
    // later.
    if (table_) table_->reloadData();
}

void addRingGroups::doSave() {
    const std::string name = name_->stringValue();
    // An empty name is caught without a request, with the same message that a reply with code 3
    // produces.
    if (name.empty()) {
        callcenter::showMessage("ring members or ring name not null.", "Try again");
        return;
    }
    if (!context_.api) return;
    const std::string members = callcenter::memberListText(members_, context_);
    // Compares translated titles to get back to the stored code; any title other than All Ring is
    // sent as kOrderRing.
    const std::string strategy = strategy_ == localized("All Ring") ? callcenter::kAllRing : callcenter::kOrderRing;
    auto weak = weakSelf<addRingGroups>();
    // Carries the name and strategy as sent, so later edits in the form don't reach the handler. A
    // reply that isn't an object counts as no answer.
    auto done = [weak, name, strategy](const plat::Value& reply, const std::optional<RestError>&) {
        if (auto self = weak.lock(); self && !self->isClosed()) self->saved(reply, reply.is_object(), name, strategy);
    };
    if (isUpdate_)
        context_.api->updateRingGroup(context_.accountId(), record_ ? record_->ring_group_id : "", name, strategy, members,
                                      done);
    else
        context_.api->createRingGroup(context_.accountId(), name, strategy, members, done);
}

void addRingGroups::saved(const plat::Value& reply, bool answered, const std::string& name,
                          const std::string& strategy) {
    // Counted before the reply is judged, so refused and unanswered saves are included.
    ++replies_;
    if (answered)
        if (auto message = refusalMessage(reply, isUpdate_)) {
            // The form stays open with its contents, so the user can correct them and save again.
            callcenter::showMessage(*message, "Try again");
            return;
        }
    // The handler may open an alert or refetch: the form is gone by then.
    auto keep = weakSelf<addRingGroups>().lock();
    // keep holds the form past this point, because updated_, created_ and members_ are still read
    // below.
    close();
    // Without an answer the form closes and neither handler is told.
    if (!answered) return;
    if (isUpdate_ && updated_) updated_(name, strategy, members_);
    else if (!isUpdate_ && created_) created_(1);
}

}  // namespace lumoro
