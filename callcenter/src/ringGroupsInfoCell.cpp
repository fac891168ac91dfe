#include "callcenter/ringGroupsInfoCell.h"

#include "callcenter/CallCenterViews.h"

namespace lumoro {

ringGroupsInfoCell::ringGroupsInfoCell() : plat::View(plat::Rect{0, 0, 300, 44}) {
    name_ = callcenter::makeLabel({5, 20, 150, 20});
    number_ = callcenter::makeLabel({250, 20, 150, 20}, "", callcenter::orange());
    for (const auto& field : {name_, number_}) addSubview(field);
}

const std::shared_ptr<plat::TextField>& ringGroupsInfoCell::activityStatus() {
    if (!activityStatus_) {
        activityStatus_ = callcenter::makeLabel({5, 0, 150, 20});
        addSubview(activityStatus_, plat::WindowOrder::Above, name_.get());
    }
    return activityStatus_;
}

void ringGroupsInfoCell::setContent(const RingGroupMember& member, MemberPresence* presence) {
    name_->setStringValue(member.name);
    number_->setStringValue(callcenter::localized("Ext") + ":" + member.detail);
    if (member.userid.empty()) return;
    lumoroId_ = member.userid;
    if (presence) presence->holdPresenceOf(lumoroId_);
    std::weak_ptr<plat::View> weak = weak_from_this();
    notes_.observe([weak](const std::string& userId, const std::string& userStatus) {
        if (auto row = std::static_pointer_cast<ringGroupsInfoCell>(weak.lock())) row->showActStatus(userId, userStatus);
    });
}

void ringGroupsInfoCell::showActStatus(const std::string& userId, const std::string& userStatus) {
    if (userId.empty() || userId != lumoroId_) return;
    callcenter::showActivity(*activityStatus(), userStatus);
}

}  // namespace lumoro
